/*
 * Paints battery, clock and network state on three widgets looked up once by name. Starting the
 * monitor draws them and then schedules periodicRefresh on the panel, which repeats the same two
 * steps. Battery and clock go through refreshDeviceInfo, which skips drawing when neither has
 * moved. The icon goes from getWifiSignals to changeWifiImgByStatus, which picks a picture by
 * networkQuality and keeps the last response time for passes that bring none.
 */
#include "modules/game/normalgame/components/DeviceStatus.h"

#include <cmath>

#include "common/GameConstants.h"
#include "common/Util.h"
#include "modules/game/TableContext.h"
#include "net/Net.h"
#include "platform/Platform.h"
#include "res/GameRes.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace GC = GameConstants;

DeviceStatus::DeviceStatus(std::shared_ptr<eng::ui::Widget> layer) : _layer(layer) {
    // With no panel the widget pointers stay null and the weak reference is empty, so starting the
    // monitor returns at once.
    if (!layer) return;
    battery_slider = eng::ui::findWidget<eng::ui::LoadingBar>(layer, "battery_slider");
    lbl_daytime = eng::ui::findWidget<eng::ui::Text>(layer, "lbl_daytime");
    img_wifi = eng::ui::findWidget<eng::ui::ImageView>(layer, "img_wifi");
}

void DeviceStatus::startDeviceStatusMonitor() {
    auto layer = _layer.lock();
    if (!layer) return;
    Runtime& rt = table::rt();
    getWifiSignals(0);
    refreshDeviceInfo(rt.host.platform ? rt.host.platform->getBatteryLevel() : 0, rt.zt.time.getTime());
    // The refresh runs on the bar, so it ends with the bar.
    layer->schedule(_weak.bind([](DeviceStatus& d, float) { d.periodicRefresh(); }), kRefreshInterval);
}

void DeviceStatus::periodicRefresh() {
    Runtime& rt = table::rt();
    refreshDeviceInfo(rt.host.platform ? rt.host.platform->getBatteryLevel() : 0, rt.zt.time.getTime());
    // The first tick passes 0, as the start does. That overrides the link's own figure and then
    // gives way to the stored time if there is one; later ticks let the link's figure through.
    if (acrion_run_index == 0) {
        getWifiSignals(0);
    } else {
        getWifiSignals();
    }
    ++acrion_run_index;
}

void DeviceStatus::getWifiSignals(std::optional<double> responseMs) {
    if (img_wifi) img_wifi->setVisible(false);
    Runtime& rt = table::rt();
    changeWifiImgByStatus(rt.host.platform ? rt.host.platform->getNetworkStatus() : std::nullopt, responseMs);
}

int DeviceStatus::networkQuality(double ms) {
    namespace T = GC::NETWODK_SPEED_TIME;
    namespace S = GC::NETWODK_STATUS;
    if (ms < 0) return S::BAD;
    if (ms <= T::FAST) return S::STRONG;
    if (ms <= T::COMMON) return S::COMMON;
    if (ms <= T::SLOW) return S::WEAK;
    return S::BAD;
}

void DeviceStatus::changeWifiImgByStatus(std::optional<int> status, std::optional<double> responseMs) {
    if (!img_wifi) return;
    if (!status || *status <= 0) {
        img_wifi->setVisible(false);
        return;
    }
    img_wifi->setVisible(true);
    Runtime& rt = table::rt();
    double ms = rt.gameNet ? rt.gameNet->getSpeedTestTime() * 1000 : 0;
    if (responseMs) ms = *responseMs;
    // A probe still out has no time yet: the last one measured stands.
    if (ms <= 0 && netSpeedTimeOld) ms = *netSpeedTimeOld;
    // What is stored is the time finally rated, in ms: a link time of 0.2 s is kept as 200 and
    // used again when a later pass reads 0.
    netSpeedTimeOld = ms;
    const std::string key = "img_wifi_signals_" + std::to_string(networkQuality(ms));
    if (auto file = table::resPath(key); !file.empty()) img_wifi->loadTexture(file);
}

eng::Color3B DeviceStatus::batteryColour(int level) {
    if (level <= 20) return B_20;
    if (level <= 50) return B_50;
    if (level <= 80) return B_80;
    return B_100;
}

void DeviceStatus::refreshDeviceInfo(int batteryLevel, double wallTime) {
    const std::string clock = Util::getDigitalTime(static_cast<std::int64_t>(std::floor(wallTime)));
    // Both stored values start out empty and so differ from any reading, which makes the first
    // call draw.
    const bool changed = clock != clock_str || batteryLevel != battery_level;
    clock_str = clock;
    battery_level = batteryLevel;
    if (changed) drawDeviceInfo(batteryLevel, clock);
}

void DeviceStatus::drawDeviceInfo(std::optional<int> batteryLevel, const std::string& clock) {
    if (batteryLevel && battery_slider) {
        // A level of 50 gives 0.5 * 72 + 10, so the bar is set to 46 percent.
        battery_slider->setPercent(static_cast<float>(*batteryLevel) / 100.0f * kBarSpan + kBarFloor);
        battery_slider->setColor(batteryColour(*batteryLevel));
    }
    if (lbl_daytime) lbl_daytime->setString(clock);
}

}  // namespace rarov
