// Every throw of the process passes through here first, the C++ runtime's own throws too (they
// reach it through the dynamic symbol table), so the stack is taken before the unwinding takes
// it away; then the next definition throws: the runtime's, or a sanitizer's in front of it.
//
// Apart from the rest of the stack code: the compiler's own declaration of the throw function
// takes the type as `void*`, the ABI header's as a type_info pointer, and one file cannot see both.
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "framework/StackTrace.h"

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*));

namespace rarov::detail {

namespace {
struct Throw {
    const void* object = nullptr;
    int count = 0;
    std::array<void*, kThrowFrames + 1> frames{};
};
constexpr std::size_t kKeptThrows = 8;
thread_local std::array<Throw, kKeptThrows> t_throws;
thread_local std::size_t t_next = 0;

// Only raw addresses at the throw; names are looked up when a trace is asked for.
void record(const void* object) {
    Throw& t = t_throws[t_next++ % kKeptThrows];
    t.object = object;
    t.count = backtrace(t.frames.data(), static_cast<int>(t.frames.size()));
}
}  // namespace

int thrownFrames(const void* object, void** frames) {
    for (std::size_t i = 0; i < kKeptThrows; ++i) {
        // Newest first: a later exception may live at the same address.
        const Throw& t = t_throws[(t_next + kKeptThrows - 1 - i) % kKeptThrows];
        if (t.object != object || t.count <= 1) continue;
        // The hook's own frames come first (as many as the compiler left): the trace starts
        // after the hook.
        int first = 1;
        for (int f = 0; f < t.count; ++f) {
            Dl_info info;
            if (dladdr(t.frames[static_cast<std::size_t>(f)], &info) &&
                info.dli_saddr == reinterpret_cast<void*>(&__cxa_throw)) {
                first = f + 1;
                break;
            }
        }
        const int n = std::min(t.count - first, kThrowFrames);
        if (n <= 0) return 0;
        std::memcpy(frames, t.frames.data() + first, sizeof(void*) * static_cast<std::size_t>(n));
        return n;
    }
    return 0;
}

}  // namespace rarov::detail

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    using Next = void (*)(void*, void*, void (*)(void*));
    static const auto next = reinterpret_cast<Next>(dlsym(RTLD_NEXT, "__cxa_throw"));
    rarov::detail::record(object);
    if (!next) std::abort();
    next(object, type, destroy);
    __builtin_unreachable();
}
