// Command number to message name: one table for requests (sending), one for responses (replies
// and pushes). Names are full names under the schema's package.
#pragma once

#include <span>
#include <string>
#include <unordered_map>

namespace rarov {

class PBAdapter {
public:
    static constexpr const char* TAG = "PBAdapter";
    static constexpr const char* prefix = "rarov.net.proto.";

    enum class Method { Req, Rsp };

    // One row of the tables; a null name means the command has no message in that direction.
    struct Row {
        int cmd;
        const char* req;
        const char* rsp;
    };

    PBAdapter();

    // The full message name, or null when the table has no row for the command.
    const std::string* findPBNameByCmd(Method method, int cmd) const;
    const std::string& getSafeShellPBName() const { return _safeShell; }
    const std::string& getSignPBName() const { return _signedBody; }

    // The rows as they fill the tables: the Rarov rows, then the Omaha rows.
    static std::span<const Row> rarovRows();
    static std::span<const Row> omahaRows();

private:
    std::unordered_map<int, std::string> _req;
    std::unordered_map<int, std::string> _rsp;
    std::string _safeShell;
    std::string _signedBody;
};

}  // namespace rarov
