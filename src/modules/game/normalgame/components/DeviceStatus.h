// The status bar at the top of the table ("device_layer"): the battery bar, the local clock and
// the network icon. It refreshes at once and then every 6 s while the bar exists, from the host's
// battery level and network status and the server link's last speed probe. A probe that is still
// out reads as no time, so the icon keeps the quality last measured until the probe answers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "eng/Math.h"
#include "eng/WeakFactory.h"
#include "eng/ui/ImageView.h"
#include "eng/ui/LoadingBar.h"
#include "eng/ui/Text.h"
#include "eng/ui/Widget.h"

namespace rarov {

class DeviceStatus {
public:
    static constexpr const char* TAG = "DeviceStatus";
    static constexpr float kRefreshInterval = 6;
    // The bar shows an empty battery at 10 % and a full one at 82 %.
    static constexpr float kBarFloor = 10;
    static constexpr float kBarSpan = 72;
    // Battery colours: up to 20, 21 to 50, 51 to 80, above 80.
    static constexpr eng::Color3B B_20{248, 157, 160};
    static constexpr eng::Color3B B_50{247, 247, 145};
    static constexpr eng::Color3B B_80{219, 250, 168};
    static constexpr eng::Color3B B_100{97, 189, 93};

    // `layer` is the status bar panel; a bar without its battery, clock or icon draws what it has.
    explicit DeviceStatus(std::shared_ptr<eng::ui::Widget> layer);

    void startDeviceStatusMonitor();
    // The network icon, with the response time in ms when one is given (else the link's).
    void getWifiSignals(std::optional<double> responseMs = std::nullopt);
    void changeWifiImgByStatus(std::optional<int> status, std::optional<double> responseMs);
    // Redraws battery and clock when either changed since the last call.
    void refreshDeviceInfo(int batteryLevel, double wallTime);
    void drawDeviceInfo(std::optional<int> batteryLevel, const std::string& clock);

    static eng::Color3B batteryColour(int level);
    // `NETWODK_STATUS` of a response time in ms.
    static int networkQuality(double responseMs);

    std::optional<std::string> clock_str;
    std::optional<int> battery_level;
    std::optional<double> netSpeedTimeOld;
    int acrion_run_index = 0;

private:
    void periodicRefresh();

    std::weak_ptr<eng::ui::Widget> _layer;
    std::shared_ptr<eng::ui::LoadingBar> battery_slider;
    std::shared_ptr<eng::ui::Text> lbl_daytime;
    std::shared_ptr<eng::ui::ImageView> img_wifi;
    eng::WeakFactory<DeviceStatus> _weak{this};
};

}  // namespace rarov
