// The one thing the iOS adapter needs of the host: call a class method of an Objective-C class
// with no argument or one argument record (callbacks as its function members), and report
// success and the result, a value or a record. The host calls callbacks on the main thread with
// a record or a number.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace rarov {

struct ObjcResult {
    bool ok = false;
    nlohmann::json value;
};

class ObjcBridge {
public:
    virtual ~ObjcBridge() = default;
    virtual ObjcResult callStaticMethod(const std::string& className, const std::string& method,
                                        const std::optional<HostRecord>& args) = 0;
};

}  // namespace rarov
