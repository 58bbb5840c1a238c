// The one thing the Android adapter needs of the host: call a static Java method by class path,
// name and type signature with these arguments, and report success and the result. A module
// callback travels as a function handle (an `I` in the signature); Java calls it later, on the
// main thread, with one text argument.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace rarov {

using JavaCallback = std::function<void(const std::string&)>;
using JavaArg = std::variant<int, std::string, JavaCallback>;
using JavaValue = std::variant<std::monostate, bool, int, std::string>;

struct JavaResult {
    bool ok = false;
    JavaValue value;
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    virtual JavaResult callStaticMethod(const std::string& className, const std::string& method,
                                        const std::string& signature, const std::vector<JavaArg>& args) = 0;
};

}  // namespace rarov
