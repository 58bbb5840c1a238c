#include "RarovApi/ErrorTrap.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RarovApi/Runtime.h"
#include "eng/CallbackGuard.h"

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

std::string demangle(const char* symbol) {
    // backtrace_symbols gives "binary(mangled+0x12) [0x...]".
    std::string s(symbol);
    size_t open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return s;
    return s.substr(0, open + 1) + name.get() + s.substr(plus);
}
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

std::string ErrorTrap::stackTrace() {
    void* frames[64];
    int n = backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    std::string out = "stack traceback:\n";
    // Skip this function itself.
    for (int i = 1; i < n && symbols; ++i) out += "\t" + demangle(symbols.get()[i]) + "\n";
    return out;
}

std::string ErrorTrap::handle(const std::string& message) {
    std::string trace = stackTrace();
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
