// Sheet packing with stb_rect_pack, each frame extruded by one pixel against filtering bleed.
#include "Atlas.h"

#include "Files.h"
#include "Plist.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace assetgen {

namespace {

// Finds a small texture that holds a set of rendered frames, then writes it as a PNG with a plist
// saying where each frame lies. writeSheet() pads each frame's size and asks smallestSheet() for
// dimensions; that tries widths in steps, leastHeight() bisects the height for each, and tryPack()
// is the single trial underneath. The trials run on copies, so writeSheet() packs once more at the
// winning size to get positions, and blit() copies the pixels there. Sizes grow by twice kPad and
// positions shift by kPad, so the two must change together.
constexpr int kPad = 2; // transparent gutter on each side, one pixel of it extruded

constexpr int kMaxSide = 4096; // what every SDL renderer the game runs on takes
constexpr int kWidthStep = 16; // the widths tried; heights are searched to the pixel

// Returns true only if each rectangle found a place; the positions in rects are overwritten either
// way. With one node per pixel of width the packer cannot run out of nodes.
bool tryPack(int width, int height, int heuristic, std::vector<stbrp_rect>& rects) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), width);
    // Must follow stbrp_init_target, which resets the heuristic to the default.
    stbrp_setup_heuristic(&ctx, heuristic);
    return stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
}

struct SheetSize {
    int width = 0, height = 0, heuristic = 0;
    long long area() const { return static_cast<long long>(width) * height; }
};

// The least height in [low, kMaxSide] at which the frames pack into `width`, or 0. A taller
// sheet only ever gives the packer more room, so the search halves the range.
int leastHeight(int width, int low, int heuristic, const std::vector<stbrp_rect>& rects) {
    std::vector<stbrp_rect> attempt = rects;
    // Trying the full height first shows that high packs, and gives up early on a width that no
    // height can serve.
    if (low > kMaxSide || !tryPack(width, kMaxSide, heuristic, attempt)) return 0;
    int high = kMaxSide; // packs
    while (low < high) {
        // high is at each moment a height that did pack. With low 100 and high 4096 the first
        // trial is 2098; success lowers high to 2098, failure raises low to 2099.
        const int mid = low + (high - low) / 2;
        attempt = rects;
        if (tryPack(width, mid, heuristic, attempt)) high = mid;
        else low = mid + 1;
    }
    return high;
}

// The sheet of least area (the narrower one on a tie) that holds every frame: textures need
// not be powers of two, so every width and height up to kMaxSide is a candidate.
SheetSize smallestSheet(const std::vector<stbrp_rect>& rects) {
    int widest = 1;
    long long area = 0;
    int tallest = 1;
    for (const stbrp_rect& r : rects) {
        widest = std::max(widest, static_cast<int>(r.w));
        tallest = std::max(tallest, static_cast<int>(r.h));
        area += static_cast<long long>(r.w) * r.h;
    }
    SheetSize best;
    // Rounds up to a whole step: a widest rectangle of 37 gives 48.
    const int firstWidth = (widest + kWidthStep - 1) / kWidthStep * kWidthStep;
    for (int width = firstWidth; width <= kMaxSide; width += kWidthStep) {
        // No sheet can be lower than its tallest rectangle, or than the total area spread over the
        // width and rounded up: 10000 pixels at width 48 need at least 209 rows.
        const int low = std::max(tallest, static_cast<int>((area + width - 1) / width));
        if (best.width > 0 && static_cast<long long>(width) * low >= best.area()) continue;
        for (int heuristic : {STBRP_HEURISTIC_Skyline_BL_sortHeight, STBRP_HEURISTIC_Skyline_BF_sortHeight}) {
            const int height = leastHeight(width, low, heuristic, rects);
            if (height == 0) continue;
            const SheetSize candidate{width, height, heuristic};
            // Widths rise, so the strict comparison is what keeps the narrower sheet on a tie.
            if (best.width == 0 || candidate.area() < best.area()) best = candidate;
        }
    }
    return best;
}

// Puts the top-left pixel of src at (x, y) and repeats its border pixels one step outwards. Needs
// 32-bit pixels in both surfaces, at least one pixel in src and one free pixel around the target
// area.
void blit(cairo_surface_t* dst, cairo_surface_t* src, int x, int y) {
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    const unsigned char* s = cairo_image_surface_get_data(src);
    unsigned char* d = cairo_image_surface_get_data(dst);
    auto px = [&](int sx, int sy) -> const uint32_t* { return reinterpret_cast<const uint32_t*>(s + sy * ss) + sx; };
    for (int row = -1; row <= sh; ++row) {
        const int sy = row < 0 ? 0 : (row >= sh ? sh - 1 : row);
        uint32_t* out = reinterpret_cast<uint32_t*>(d + (y + row) * ds) + x;
        for (int col = -1; col <= sw; ++col) {
            const int sx = col < 0 ? 0 : (col >= sw ? sw - 1 : col);
            out[col] = *px(sx, sy);
        }
    }
    cairo_surface_mark_dirty(dst);
}

} // namespace

// placed and error must not be null. placed is filled once packing succeeds, even if writing a
// file fails later, and a failed plist leaves the PNG behind.
bool writeSheet(const std::string& dir, const std::string& sheet, const std::vector<RenderedFrame>& frames,
                std::vector<Placement>* placed, std::string* error) {
    std::vector<stbrp_rect> rects(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        // A 30 x 20 frame asks for 34 x 24. Packed at (0, 0) it is drawn from (2, 2), its repeated
        // border fills pixel 1, and pixel 0 stays transparent.
        rects[i].w = cairo_image_surface_get_width(frames[i].surface) + 2 * kPad;
        rects[i].h = cairo_image_surface_get_height(frames[i].surface) + 2 * kPad;
        rects[i].x = rects[i].y = 0;
        rects[i].was_packed = 0;
    }
    const SheetSize size = smallestSheet(rects);
    if (size.width == 0 || !tryPack(size.width, size.height, size.heuristic, rects)) {
        *error = sheet + ": frames do not fit into 4096 x 4096";
        return false;
    }
    const int width = size.width, height = size.height;

    cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    std::memset(cairo_image_surface_get_data(tex), 0,
                static_cast<size_t>(cairo_image_surface_get_stride(tex)) * static_cast<size_t>(height));
    cairo_surface_mark_dirty(tex);
    placed->clear();
    for (const stbrp_rect& r : rects) {
        const RenderedFrame& f = frames[static_cast<size_t>(r.id)];
        const int x = r.x + kPad, y = r.y + kPad;
        blit(tex, f.surface, x, y);
        placed->push_back(Placement{f.name, x, y, cairo_image_surface_get_width(f.surface),
                                    cairo_image_surface_get_height(f.surface)});
    }
    // Frame list in the order the frames were given, not the packing order.
    std::vector<Placement> ordered(frames.size());
    for (size_t i = 0; i < rects.size(); ++i) ordered[static_cast<size_t>(rects[i].id)] = (*placed)[i];
    *placed = ordered;

    const std::string png = sheet + ".png";
    if (cairo_surface_write_to_png(tex, (dir + "/" + png).c_str()) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tex);
        *error = "cannot write " + dir + "/" + png;
        return false;
    }
    cairo_surface_destroy(tex);

    // The largest rectangle of each frame whose pixels are all fully opaque (by the usual
    // histogram of opaque runs per column, row by row): drawing copies it without blending.
    struct OpaqueArea {
        int x, y, w, h;
    };
    // Keyed by name, as the plist is, so frame names have to be unique within a sheet.
    std::map<std::string, OpaqueArea> opaqueAreas;
    for (const RenderedFrame& f : frames) {
        const int w = cairo_image_surface_get_width(f.surface), h = cairo_image_surface_get_height(f.surface);
        const int stride = cairo_image_surface_get_stride(f.surface);
        const unsigned char* data = cairo_image_surface_get_data(f.surface);
        // The extra column at index w stays 0, which empties the stack at the end of each row.
        std::vector<int> run(static_cast<size_t>(w) + 1, 0); // opaque pixels ending at this row, per column
        std::vector<int> stack;
        OpaqueArea best{0, 0, 0, 0};
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
            for (int x = 0; x < w; ++x)
                run[static_cast<size_t>(x)] = (row[x] >> 24) == 0xff ? run[static_cast<size_t>(x)] + 1 : 0;
            stack.clear();
            for (int x = 0; x <= w; ++x) {
                // Runs of 2, 3, 1 show the step: at the third column the 3 is popped as an area 1
                // wide and 3 high, then the 2 as 2 x 2, which wins with 4 pixels.
                while (!stack.empty() && run[static_cast<size_t>(stack.back())] >= run[static_cast<size_t>(x)]) {
                    const int height = run[static_cast<size_t>(stack.back())];
                    stack.pop_back();
                    // Columns between the new top and the popped one were at least as tall, so the
                    // rectangle reaches back to just after the new top.
                    const int left = stack.empty() ? 0 : stack.back() + 1;
                    if (static_cast<long>(height) * (x - left) > static_cast<long>(best.w) * best.h)
                        best = OpaqueArea{left, y - height + 1, x - left, height};
                }
                stack.push_back(x);
            }
        }
        if (best.w > 0 && best.h > 0) opaqueAreas[f.name] = best;
    }

    PlistWriter pl;
    pl.beginDict();
    pl.beginDict("frames");
    for (const Placement& p : *placed) {
        const std::string size = "{" + std::to_string(p.w) + "," + std::to_string(p.h) + "}";
        pl.beginDict(p.name);
        pl.string("frame", "{{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}," + size + "}");
        pl.string("offset", "{0,0}");
        auto opaque = opaqueAreas.find(p.name);
        if (opaque != opaqueAreas.end()) {
            const OpaqueArea& o = opaque->second;
            // Given in texture coordinates: an area at (5, 3) of a frame placed at (2, 2) is
            // written at (7, 5).
            pl.string("opaqueRect", "{{" + std::to_string(p.x + o.x) + "," + std::to_string(p.y + o.y) + "},{" +
                                        std::to_string(o.w) + "," + std::to_string(o.h) + "}}");
        }
        pl.boolean("rotated", false);
        pl.string("sourceColorRect", "{{0,0}," + size + "}");
        pl.string("sourceSize", size);
        pl.endDict();
    }
    pl.endDict();
    pl.beginDict("metadata");
    pl.integer("format", 2);
    pl.string("realTextureFileName", png);
    pl.string("size", "{" + std::to_string(width) + "," + std::to_string(height) + "}");
    pl.string("textureFileName", png);
    pl.endDict();
    pl.endDict();
    return writeFile(dir + "/" + sheet + ".plist", pl.finish(), error);
}

} // namespace assetgen
