#include "common/ET.h"

#include <iterator>

namespace rarov::ET {

namespace {
#define RAROV_ET_NAME(name) #name,
// Index 0 is no id: the table starts at 1 like the ids.
constexpr const char* kNames[] = {"", RAROV_ET_LIST(RAROV_ET_NAME, RAROV_ET_NAME)};
#undef RAROV_ET_NAME

constexpr int kCount = static_cast<int>(std::size(kNames)) - 1;
}  // namespace

int count() { return kCount; }

const char* nameOf(int id) {
    if (id < 1 || id > kCount) return "";
    return kNames[id];
}

}  // namespace rarov::ET
