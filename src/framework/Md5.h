// MD5 digests as lower-case hexadecimal text: signatures, cache file names, table fingerprints.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rarov {

std::string md5Hex(std::string_view bytes);
// Of a file's bytes, read in pieces (an updated file may be large); none when it cannot be read.
std::optional<std::string> md5HexOfFile(const std::string& path);

// A digest of pieces added one after another, without joining them first: the envelope's
// signature is taken over the key and ten fields. Reusable: hex() starts it afresh.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    Md5& add(std::string_view bytes);
    // The digest of everything added since the last hex(); the next add() begins a new one.
    std::string hex();

private:
    struct Context;
    std::unique_ptr<Context> _ctx;
};

}  // namespace rarov
