// The call stack of the calling thread as text, one frame a line, names demangled; and the stack
// where an exception was thrown, recorded at the throw, before the unwinding took it away.
//
// Names come from the dynamic symbol table, so the programs link with their symbols exported
// (src/CMakeLists.txt); functions of internal linkage show as their binary and offset.
#pragma once

#include <optional>
#include <string>

namespace rarov {

// "stack traceback:" and one tab-indented line per frame; `skip` frames of the caller's own are
// left out (this function itself always is).
std::string stackTrace(int skip = 0);

// Inside a catch block: the stack where the exception being handled was thrown, in the form of
// stackTrace(), from the throwing function on. Nothing outside a catch block, or for an exception
// whose throw was not recorded (the last few throws of each thread are kept).
std::optional<std::string> thrownStackTrace();

namespace detail {
// Kept by the throw hook (ThrowHook.cpp) for the last few throws of each thread.
inline constexpr int kThrowFrames = 64;
// The stack of the throw of `object`, from the throwing function on, into `frames`
// (kThrowFrames long); 0 when its throw was not recorded.
int thrownFrames(const void* object, void** frames);
}  // namespace detail

}  // namespace rarov
