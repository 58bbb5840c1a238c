// Clocks the engine reads: the wall clock (seconds since the epoch, with fractions) and a
// monotonic process clock. Tests swap in manual clocks that the frame clock drives.
#pragma once

#include <memory>

namespace eng {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SystemWallClock : public Clock {
public:
    double now() const override;
};

class SystemMonotonicClock : public Clock {
public:
    double now() const override;
};

// Stands still until told to move.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : _now(start) {}
    double now() const override { return _now; }
    void set(double t) { _now = t; }
    void advance(double dt) { _now += dt; }

private:
    double _now;
};

}  // namespace eng
