/*
 * Turns raw return addresses into readable text, for the current call stack or for the one kept at
 * a throw. Both routes end in one formatter, which looks the names up; the throw route first finds
 * its record by the address of the exception object being handled.
 */
#include "framework/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <memory>

namespace rarov {

namespace {

std::string demangle(const char* symbol) {
    // backtrace_symbols gives "binary(mangled+0x12) [0x...]".
    std::string s(symbol);
    // The '+' is sought after the '(' so that one in the binary's path, as in "libstdc++.so(", is
    // not taken for the offset.
    size_t open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
    // With no name between the two, as in "prog(+0x12)", the line stays as it is.
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return s;
    std::string mangled = s.substr(open + 1, plus - open - 1);
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return s;
    return s.substr(0, open + 1) + name.get() + s.substr(plus);
}

std::string format(void* const* frames, int count) {
    // One malloc block holds the array and its strings, so a single free releases both; if it is
    // null, only the heading is returned.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string out = "stack traceback:\n";
    for (int i = 0; i < count && symbols; ++i) out += "\t" + demangle(symbols.get()[i]) + "\n";
    return out;
}

// The object of the exception being handled, for an exception of the standard family (whose most
// derived object is the one thrown); null for any other.
const void* handledObject(const std::exception_ptr& current) {
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        // The std::exception base may sit at an offset inside the object; this cast gives the
        // start of the whole object, the address the throw was recorded under.
        return dynamic_cast<const void*>(&e);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

std::string stackTrace(int skip) {
    void* frames[64];
    int n = backtrace(frames, 64);
    // The 1 drops this function's own frame; the min keeps the count from going negative when skip
    // exceeds the depth.
    const int first = std::min(n, 1 + skip);
    return format(frames + first, n - first);
}

std::optional<std::string> thrownStackTrace() {
    std::exception_ptr current = std::current_exception();
    if (!current) return std::nullopt;
    const void* object = handledObject(current);
    if (!object) return std::nullopt;
    std::array<void*, detail::kThrowFrames> frames{};
    const int n = detail::thrownFrames(object, frames.data());
    if (n <= 0) return std::nullopt;
    return format(frames.data(), n);
}

}  // namespace rarov
