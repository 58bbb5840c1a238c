// The call stack of the calling thread as text, one frame a line, names demangled.
#pragma once

#include <string>

namespace rarov {

// "stack traceback:" and one tab-indented line per frame; `skip` frames of the caller's own are
// left out (this function itself always is).
std::string stackTrace(int skip = 0);

}  // namespace rarov
