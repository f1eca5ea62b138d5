// Review pictures for the contact sheet: assembled fighters and a few laid-out screens.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

using FrameMap = std::map<std::string, cairo_surface_t*>;

struct ReviewPicture {
    std::string name;
    Surface surface;
    bool wide; // a whole screen rather than one item
};

// Frames missing from the map are skipped.
std::vector<ReviewPicture> reviewPictures(const FrameMap& frames);

} // namespace assetgen
