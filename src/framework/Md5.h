// MD5 digests as lower-case hexadecimal text: signatures, cache file names, table fingerprints.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rarov {

std::string md5Hex(std::string_view bytes);
// Of a file's bytes, read in pieces (an updated file may be large); none when it cannot be read.
std::optional<std::string> md5HexOfFile(const std::string& path);

}  // namespace rarov
