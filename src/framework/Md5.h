// MD5 digests as lower-case hexadecimal text: signatures, cache file names, table fingerprints.
#pragma once

#include <string>
#include <string_view>

namespace rarov {

std::string md5Hex(std::string_view bytes);

}  // namespace rarov
