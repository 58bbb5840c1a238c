// The global error trap: whatever escapes a callback of the frame loop (or the start function)
// is printed between two 40-hyphen lines with a stack trace and reported through the login
// object's error upload. The trace of an exception is the stack where it was thrown.
#pragma once

#include <functional>
#include <string>

namespace rarov {

class ErrorTrap {
public:
    static constexpr const char* TAG = "ErrorTrap";
    using Printer = std::function<void(const std::string&)>;

    // Where the trap prints; the console by default.
    static void setPrinter(Printer printer);
    // Makes the trap the frame loop's callback boundary.
    static void install();
    static void uninstall();

    // Prints and reports one error; returns the message. Called inside a catch block, the trace is
    // that of the exception's throw; elsewhere, the current stack.
    static std::string handle(const std::string& message);
    // The current call stack, one frame a line.
    static std::string stackTrace();

    // Runs fn under the trap; a failure is trapped and then raised again for the host.
    template <class F>
    static void run(F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            handle(e.what());
            throw;
        }
    }
};

}  // namespace rarov
