// Packs rendered frames into one sprite-sheet texture and writes it with its frame list.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen {

struct RenderedFrame {
    std::string name;
    cairo_surface_t* surface; // not owned
};

struct Placement {
    std::string name;
    int x, y, w, h;
};

// Writes dir/<sheet>.png and dir/<sheet>.plist (the common format-2 frame list). The texture is
// the least area, of any size up to 4096 x 4096 (not only powers of two), that the packer
// fits every frame into; returns false with a message when they do not fit.
bool writeSheet(const std::string& dir, const std::string& sheet, const std::vector<RenderedFrame>& frames,
                std::vector<Placement>* placed, std::string* error);

} // namespace assetgen
