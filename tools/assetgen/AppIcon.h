// The game's application icon: the desktop's icon set and the window icon, drawn at every size.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// The square sizes of the icon set, in pixels (the hicolor theme's usual ones).
const std::vector<int>& appIconSizes();
// Writes "<dir>/NxN/apps/pindol.png" for every size, each drawn for its size (no scaling).
bool writeAppIcons(const std::string& dir, std::string* error);

} // namespace assetgen
