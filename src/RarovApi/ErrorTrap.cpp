#include "RarovApi/ErrorTrap.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "eng/CallbackGuard.h"
#include "framework/StackTrace.h"
#include "runtime/Runtime.h"

namespace rarov {

namespace {
const std::string kRule(40, '-');

ErrorTrap::Printer& printer() {
    static ErrorTrap::Printer p = [](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    return p;
}

bool g_reporting = false;

}  // namespace

void ErrorTrap::setPrinter(Printer p) {
    printer() = p ? std::move(p) : Printer([](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    });
}

void ErrorTrap::install() {
    eng::setCallbackErrorHandler([](const std::string& what) { handle(what); });
}

void ErrorTrap::uninstall() { eng::setCallbackErrorHandler(nullptr); }

std::string ErrorTrap::stackTrace() { return rarov::stackTrace(1); }

std::string ErrorTrap::handle(const std::string& message) {
    // Inside the catch that trapped an exception, the stack of its throw tells where it came from;
    // the stack here is only the frame loop's.
    std::string trace = thrownStackTrace().value_or(stackTrace());
    printer()(kRule + "\n" + message + "\n\n" + trace);
    // A report that fails must not come back here.
    if (!g_reporting) {
        g_reporting = true;
        try {
            if (Runtime* rt = Runtime::peek(); rt && rt->uploadError) rt->uploadError(message + "\n" + trace);
        } catch (...) {
        }
        g_reporting = false;
    }
    printer()(kRule + "\n");
    return message;
}

}  // namespace rarov
