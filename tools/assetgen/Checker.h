// Checks a generated resource root against the asset-name table, and that generation repeats.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// Parses a localized text file with the game's rules (key = "text"; lines, first key wins).
std::map<std::string, std::string> parseLocalized(const std::string& bytes);

// Every problem found in the resource root; empty when it is complete. `warnings`, when given,
// receives what plays but falls back: texts a language leaves out, shown in English.
std::vector<std::string> checkRoot(const std::string& root, std::vector<std::string>* warnings = nullptr);

// Generates into dir/a here and into dir/b in a second process of this program, requires
// identical bytes, checks dir/a, and makes sure the check notices damage done to dir/b (a
// sound and the Japanese texts taken away, a text with the wrong arguments). Returns the
// problems found.
std::vector<std::string> selfTest(const std::string& assetsDir, const std::string& dir);

} // namespace assetgen
