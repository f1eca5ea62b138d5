// Fuzzes the property-list reader: any bytes, then every accessor on whatever tree comes out.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "assets/PlistReader.h"

namespace {

// Walks the tree with every reading a sheet, an animation or an emitter may make of a value.
int walk(const eng::PlistValue& v, int depth) {
    // The root counts as depth 1, so a tree exactly kMaxDepth deep passes, and one level more
    // aborts before the walk goes further down.
    FUZZ_CHECK(depth <= eng::PlistReader::kMaxDepth, "a tree deeper than the limit was accepted");
    double d = 0;
    // Checked one way only: a string that gives no number is fine, but a container that gives one
    // is not.
    if (v.toNumber(d))
        FUZZ_CHECK(v.isNumber() || v.type() == eng::PlistValue::Type::Bool || v.isString(),
                   "a container read as a number");
    (void)v.asInt(7);
    (void)v.asFloat(1.5f);
    (void)v.asBool(true);
    (void)v.asString("fallback");
    int deepest = depth;
    for (const eng::PlistValue::Entry& e : v.entries()) {
        // Asks only that something is found, not that it is this very entry, so a repeated key
        // would pass too.
        FUZZ_CHECK(v.find(e.first) != nullptr, "a listed key is not found");
        (void)v.intFor(e.first, 0);
        (void)v.floatFor(e.first, 0);
        (void)v.boolFor(e.first, false);
        (void)v.stringFor(e.first);
        // A leaf returns its own depth and each parent passes up the largest: a number in an array
        // in a root dictionary gives 3.
        deepest = std::max(deepest, walk(e.second, depth + 1));
    }
    for (const eng::PlistValue& item : v.items()) deepest = std::max(deepest, walk(item, depth + 1));
    return deepest;
}

} // namespace

// Parses the bytes as text and checks both outcomes: an accepted tree has a typed root and is
// walked from depth 1, while a refused one leaves the root at None and an error starting with the
// source name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::PlistValue root;
    std::string error;
    if (eng::PlistReader::parseText(text, root, error, "fuzz.plist")) {
        FUZZ_CHECK(root.type() != eng::PlistValue::Type::None, "accepted without a value");
        walk(root, 1);
    } else {
        FUZZ_CHECK(error.rfind("fuzz.plist: ", 0) == 0, "an error that does not name its source");
        FUZZ_CHECK(root.type() == eng::PlistValue::Type::None, "a refused file left a value behind");
    }
    return 0;
}
