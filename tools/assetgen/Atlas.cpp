// Sheet packing with stb_rect_pack, each frame extruded by one pixel against filtering bleed.
#include "Atlas.h"

#include "Files.h"
#include "Plist.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <cstdint>
#include <cstring>

namespace assetgen {

namespace {

constexpr int kPad = 2;  // transparent gutter on each side, one pixel of it extruded

bool tryPack(int width, int height, std::vector<stbrp_rect>& rects) {
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context ctx;
    stbrp_init_target(&ctx, width, height, nodes.data(), width);
    return stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size())) == 1;
}

void blit(cairo_surface_t* dst, cairo_surface_t* src, int x, int y) {
    cairo_surface_flush(src);
    cairo_surface_flush(dst);
    const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    const int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(dst);
    const unsigned char* s = cairo_image_surface_get_data(src);
    unsigned char* d = cairo_image_surface_get_data(dst);
    auto px = [&](int sx, int sy) -> const uint32_t* {
        return reinterpret_cast<const uint32_t*>(s + sy * ss) + sx;
    };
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

}  // namespace

bool writeSheet(const std::string& dir, const std::string& sheet, const std::vector<RenderedFrame>& frames,
                std::vector<Placement>* placed, std::string* error) {
    std::vector<stbrp_rect> rects(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        rects[i].w = cairo_image_surface_get_width(frames[i].surface) + 2 * kPad;
        rects[i].h = cairo_image_surface_get_height(frames[i].surface) + 2 * kPad;
        rects[i].x = rects[i].y = 0;
        rects[i].was_packed = 0;
    }
    static const int sizes[][2] = {{256, 256},   {512, 256},   {512, 512},   {1024, 512},  {1024, 1024},
                                   {2048, 1024}, {2048, 2048}, {4096, 2048}, {4096, 4096}};
    int width = 0, height = 0;
    for (const auto& s : sizes) {
        std::vector<stbrp_rect> attempt = rects;
        if (tryPack(s[0], s[1], attempt)) {
            rects = attempt;
            width = s[0];
            height = s[1];
            break;
        }
    }
    if (width == 0) {
        *error = sheet + ": frames do not fit into 4096 x 4096";
        return false;
    }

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

    PlistWriter pl;
    pl.beginDict();
    pl.beginDict("frames");
    for (const Placement& p : *placed) {
        const std::string size = "{" + std::to_string(p.w) + "," + std::to_string(p.h) + "}";
        pl.beginDict(p.name);
        pl.string("frame", "{{" + std::to_string(p.x) + "," + std::to_string(p.y) + "}," + size + "}");
        pl.string("offset", "{0,0}");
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

}  // namespace assetgen
