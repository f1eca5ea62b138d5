// The version-2 materials: 24 item kinds, at most 999 of each ("Collection.Item.*" keys).
#include "model/Item2.h"

#include "common/LocalizedText.h"

#include <cstdio>

namespace {
std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}
} // namespace

std::string Item2::getName(int kind) const {
    if (!checkIdx(kind)) return std::string();
    return LocalizedString(("item2_name_" + twoDigits(kind)).c_str());
}

std::string Item2::getFilename(int kind) const {
    if (!checkIdx(kind)) return std::string();
    return "item_icon" + twoDigits(kind);
}
