#include "framework/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace rarov {

namespace {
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

std::string stackTrace(int skip) {
    void* frames[64];
    int n = backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, n), std::free);
    std::string out = "stack traceback:\n";
    for (int i = 1 + skip; i < n && symbols; ++i) out += "\t" + demangle(symbols.get()[i]) + "\n";
    return out;
}

}  // namespace rarov
