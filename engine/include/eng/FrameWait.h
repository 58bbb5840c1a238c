// What a paced frame loop may wait for before its next frame: the time until something is due
// and the descriptors (sockets) whose incoming data must end the wait sooner. Each frame the
// director collects it from the scheduler, the running actions and whatever asked for a frame
// (Director::planFrameWait); the loop then sleeps until then, or until input.
#pragma once

#include <functional>
#include <limits>
#include <vector>

namespace eng {

struct FrameWait {
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // Seconds from now; 0: the next frame (at the loop's frame rate); kNever: nothing is due.
    double seconds = kNever;
    std::vector<int> readable;

    // Something is due within `s` seconds (0 or less: the next frame).
    void within(double s) {
        if (s < 0) s = 0;
        if (s < seconds) seconds = s;
    }
    void wakeOnReadable(int fd) {
        if (fd >= 0) readable.push_back(fd);
    }
    bool nextFrame() const { return seconds <= 0; }
};

// Adds to the wait what one piece of outside work (a poll of a socket or of downloads) needs.
using FramePlan = std::function<void(FrameWait&)>;

}  // namespace eng
