// The status bar at the top of the table (the widget is `DeviceStatus`: battery, clock, network).
#pragma once

namespace rarov {

class StatusBar {
public:
    static constexpr const char* TAG = "StatusBar";
    virtual ~StatusBar() = default;
    // Refreshes at once and then every 6 s while the bar exists.
    virtual void startDeviceStatusMonitor() = 0;
};

}  // namespace rarov
