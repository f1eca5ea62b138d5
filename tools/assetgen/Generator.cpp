// The generator's driver: draws every picture, packs the sheets and writes each resource
// folder in a fixed order, so that two runs produce the same bytes.
#include "Generator.h"

#include "Art.h"
#include "AssetTable.h"
#include "Atlas.h"
#include "Audio.h"
#include "FighterTable.h"
#include "Files.h"
#include "Painter.h"
#include "Plist.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace assetgen {

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

Surface render(int w, int h, const DrawFn& draw) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(s.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Painter p(cr);
    draw(p, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(s.get());
    return s;
}

bool writePng(cairo_surface_t* s, const std::string& path, std::string* error) {
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Standard particle-system keys; every system here is a gravity emitter (type 0).
struct ParticleLook {
    int maxParticles;
    double duration, emissionRate, lifespan, lifespanVar;
    double angle, angleVar, speed, speedVar, gravityY;
    double startSize, startSizeVar, finishSize;
    Rgb start, startVar, finish;
    double posVar, radialAccel, tangentialAccel;
    int blendSource, blendDest;
    const char* texture;
};

std::string particlePlist(const ParticleLook& l) {
    PlistWriter pl;
    pl.beginDict();
    pl.real("angle", l.angle);
    pl.real("angleVariance", l.angleVar);
    pl.integer("blendFuncDestination", l.blendDest);
    pl.integer("blendFuncSource", l.blendSource);
    pl.real("duration", l.duration);
    pl.real("emissionRate", l.emissionRate);
    pl.integer("emitterType", 0);
    pl.real("finishColorAlpha", l.finish.a);
    pl.real("finishColorBlue", l.finish.b);
    pl.real("finishColorGreen", l.finish.g);
    pl.real("finishColorRed", l.finish.r);
    pl.real("finishColorVarianceAlpha", 0);
    pl.real("finishColorVarianceBlue", 0);
    pl.real("finishColorVarianceGreen", 0);
    pl.real("finishColorVarianceRed", 0);
    pl.real("finishParticleSize", l.finishSize);
    pl.real("finishParticleSizeVariance", 0);
    pl.real("gravityx", 0);
    pl.real("gravityy", l.gravityY);
    pl.integer("maxParticles", l.maxParticles);
    pl.real("maxRadius", 0);
    pl.real("maxRadiusVariance", 0);
    pl.real("minRadius", 0);
    pl.real("particleLifespan", l.lifespan);
    pl.real("particleLifespanVariance", l.lifespanVar);
    pl.real("radialAccelVariance", 0);
    pl.real("radialAcceleration", l.radialAccel);
    pl.real("rotatePerSecond", 0);
    pl.real("rotatePerSecondVariance", 0);
    pl.real("rotationEnd", 0);
    pl.real("rotationEndVariance", 0);
    pl.real("rotationStart", 0);
    pl.real("rotationStartVariance", 0);
    pl.real("sourcePositionVariancex", l.posVar);
    pl.real("sourcePositionVariancey", l.posVar);
    pl.real("sourcePositionx", 0);
    pl.real("sourcePositiony", 0);
    pl.real("speed", l.speed);
    pl.real("speedVariance", l.speedVar);
    pl.real("startColorAlpha", l.start.a);
    pl.real("startColorBlue", l.start.b);
    pl.real("startColorGreen", l.start.g);
    pl.real("startColorRed", l.start.r);
    pl.real("startColorVarianceAlpha", l.startVar.a);
    pl.real("startColorVarianceBlue", l.startVar.b);
    pl.real("startColorVarianceGreen", l.startVar.g);
    pl.real("startColorVarianceRed", l.startVar.r);
    pl.real("startParticleSize", l.startSize);
    pl.real("startParticleSizeVariance", l.startSizeVar);
    pl.real("tangentialAccelVariance", 0);
    pl.real("tangentialAcceleration", l.tangentialAccel);
    pl.string("textureFileName", l.texture);
    pl.endDict();
    return pl.finish();
}

bool writeParticles(const std::string& dir, std::string* error) {
    constexpr int kSrcAlpha = 770, kOne = 1;
    // A short spray of sparks where a blow lands.
    ParticleLook hit{40,  0.08, 500, 0.28, 0.08, 90,  180, 260, 90, 0, 30, 10, 4, Rgb{1, 0.95, 0.6, 1},
                     Rgb{0, 0.05, 0.2, 0}, Rgb{1, 0.45, 0.1, 0}, 6, -200, 0, kSrcAlpha, kOne, "particle_hit.png"};
    // The counter blow: more, bigger, redder and longer.
    ParticleLook big{90,  0.12, 750,  0.45, 0.12, 90, 180, 420, 120, 0, 52, 16, 6, Rgb{1, 0.7, 0.3, 1},
                     Rgb{0, 0.1, 0.1, 0}, Rgb{1, 0.1, 0.05, 0}, 10, -300, 0, kSrcAlpha, kOne, "particle_hit.png"};
    // The reveal: a steady fountain of golden stars behind the new fighter.
    ParticleLook stars{120, -1, 45, 2.2, 0.6, 90, 360, 160, 60, -40, 40, 16, 12, Rgb{1, 0.9, 0.2, 1},
                       Rgb{0, 0.1, 0.1, 0}, Rgb{1, 0.75, 0.1, 0}, 20, 0, 25, kSrcAlpha, kOne, "particle_star.png"};
    return writeFile(dir + "/particle_hit.plist", particlePlist(hit), error) &&
           writeFile(dir + "/particle_big_hit.plist", particlePlist(big), error) &&
           writeFile(dir + "/particleStarYellow.plist", particlePlist(stars), error);
}

bool writeAnimations(const std::string& dir, std::string* error) {
    PlistWriter pl;
    pl.beginDict();
    pl.beginDict("animations");
    pl.beginDict("game0_hero_anime");
    pl.real("delay", 0.1);
    pl.beginArray("frames");
    for (int i = 0; i < 4; ++i) pl.arrayString("game0_hero" + std::to_string(i));
    pl.endArray();
    pl.endDict();
    pl.endDict();
    pl.beginDict("properties");
    pl.integer("format", 1);
    pl.endDict();
    pl.endDict();
    return writeFile(dir + "/pindol_anime.plist", pl.finish(), error);
}

bool copyFolder(const std::string& from, const std::string& to, std::string* error) {
    for (const std::string& rel : listFiles(from)) {
        if (rel.find('/') != std::string::npos || rel.rfind("README", 0) == 0) continue;
        std::string bytes;
        if (!readFile(from + "/" + rel, &bytes)) {
            *error = "cannot read " + from + "/" + rel;
            return false;
        }
        if (!writeFile(to + "/" + rel, bytes, error)) return false;
    }
    return true;
}

bool writeNameList(const std::string& path, std::string* error) {
    // One line per name: kind, name and the screens that use it.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> rows;
    for (const AssetName& a : assetNames()) {
        auto& areas = rows[{kindName(a.kind), a.name}];
        if (std::find(areas.begin(), areas.end(), a.area) == areas.end()) areas.push_back(a.area);
    }
    std::string out = "# kind\tname\tused by\n";
    for (const auto& [key, areas] : rows) {
        out += key.first + "\t" + key.second + "\t";
        for (size_t i = 0; i < areas.size(); ++i) out += (i ? ", " : "") + areas[i];
        out += "\n";
    }
    return writeFile(path, out, error);
}

// Every frame and image on a grey checkerboard, with its name, for review.
bool writeContactSheet(const std::string& path, const std::vector<std::pair<std::string, cairo_surface_t*>>& items,
                       std::string* error) {
    const int cellW = 170, cellH = 190, cols = 10, pic = 150;
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cellW, rows * cellH));
    cairo_t* cr = cairo_create(sheet.get());
    Painter p(cr);
    p.rect(0, 0, cols * cellW, rows * cellH);
    p.fill(hex(0x30343a));
    for (size_t i = 0; i < items.size(); ++i) {
        const int cx = static_cast<int>(i % cols) * cellW, cy = static_cast<int>(i / cols) * cellH;
        for (int ty = 0; ty < pic; ty += 10)
            for (int tx = 0; tx < pic; tx += 10) {
                p.rect(cx + 10 + tx, cy + 6 + ty, 10, 10);
                p.fill(((tx + ty) / 10) % 2 ? hex(0x9aa0a6) : hex(0xc4c8cc));
            }
        cairo_surface_t* s = items[i].second;
        const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const double k = std::min(1.0, std::min(pic / w, pic / h));
        cairo_save(cr);
        cairo_translate(cr, cx + 10 + (pic - w * k) / 2, cy + 6 + (pic - h * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        const std::string caption = items[i].first + " " + std::to_string(static_cast<int>(w)) + "x" +
                                    std::to_string(static_cast<int>(h));
        p.text(caption, "DejaVu Sans", 11, false, cx + cellW / 2.0, cy + pic + 20, hex(0xffffff), cellW - 6);
    }
    cairo_destroy(cr);
    return writePng(sheet.get(), path, error);
}


// Review pictures: each roster fighter put together from its parts exactly as the fight code
// pins them (pivot pixel on its position, the body's pivot at the fighter's origin), with the
// hit boxes outlined in red and the pivots marked, and the ground line in grey.
std::vector<Surface> assembleFighters(const std::map<std::string, cairo_surface_t*>& frames,
                                      std::vector<std::pair<std::string, cairo_surface_t*>>* review) {
    std::vector<Surface> out;
    for (const FighterSpec& f : fighterTable()) {
        const int size = 300;
        const double ox = size / 2.0, oy = size * 0.62;
        Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
        cairo_t* cr = cairo_create(s.get());
        Painter p(cr);
        for (const PartSpec& part : f.parts) {
            auto it = frames.find(part.frame);
            if (it == frames.end()) continue;
            const double x = ox + part.px - part.ax, y = oy - part.py - (part.h - part.ay);
            cairo_set_source_surface(cr, it->second, x, y);
            cairo_paint(cr);
        }
        for (const PartSpec& part : f.parts) {
            const double x = ox + part.px - part.ax, y = oy - part.py - (part.h - part.ay);
            if (!part.hit.empty()) {
                p.rect(x + part.hit.x, y + part.h - part.hit.y - part.hit.h, part.hit.w, part.hit.h);
                p.stroke(Rgb{1, 0, 0, 0.8}, 1);
            }
            p.circle(ox + part.px, oy - part.py, 2);
            p.fill(Rgb{0, 0, 1, 0.8});
        }
        // Feet of every fighter meet the ground about 105 below its origin.
        p.rect(0, oy + 105, size, 1);
        p.fill(Rgb{0.3, 0.3, 0.3, 0.8});
        cairo_destroy(cr);
        char name[32];
        std::snprintf(name, sizeof name, "(fighter %02d)", f.index);
        review->emplace_back(name, s.get());
        out.push_back(std::move(s));
    }
    return out;
}

// The first-generation fighter: a body sprite with leg, arm and head as children placed in
// the body's own pixels.
Surface assembleActor(const std::map<std::string, cairo_surface_t*>& frames) {
    const int size = 300;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    cairo_t* cr = cairo_create(s.get());
    auto get = [&](const char* n) { return frames.at(n); };
    cairo_surface_t* body = get("actor_body");
    const double bw = cairo_image_surface_get_width(body), bh = cairo_image_surface_get_height(body);
    const double bx = size / 2.0 - 0.27 * bw, by = size * 0.62 - (1 - 0.69) * bh;  // body's top-left
    auto child = [&](const char* n, double ax, double ay, double x, double y) {
        cairo_surface_t* c = get(n);
        const double w = cairo_image_surface_get_width(c), h = cairo_image_surface_get_height(c);
        cairo_set_source_surface(cr, c, bx + x - ax * w, by + bh - y - (1 - ay) * h);
        cairo_paint(cr);
    };
    cairo_set_source_surface(cr, body, bx, by);
    cairo_paint(cr);
    child("actor_leg", 0.82, 0.86, 13, 79);
    child("actor_arm", 0.81, 0.88, 10, 128);
    child("actor_head", 0.5, 0.5, 23, 166);
    cairo_destroy(cr);
    return s;
}

}  // namespace

bool generate(const GeneratorOptions& o, std::string* error) {
    const std::string root = o.outDir;
    for (const char* folder : {"bgm", "fonts", "image", "localize", "particle", "se", "texture"})
        if (!makeDirs(root + "/" + folder, error)) return false;

    const ArtSet art = buildArt();

    // Frames: each name once, on one sheet.
    std::set<std::string> seen;
    std::vector<Surface> keep;
    std::vector<std::pair<std::string, cairo_surface_t*>> review;
    std::map<Sheet, std::vector<RenderedFrame>> bySheet;
    for (const FrameArt& f : art.frames()) {
        if (!seen.insert(f.name).second) {
            *error = "frame drawn twice: " + f.name;
            return false;
        }
        keep.push_back(render(f.w, f.h, f.draw));
        bySheet[f.sheet].push_back(RenderedFrame{f.name, keep.back().get()});
        review.emplace_back(f.name, keep.back().get());
    }
    std::map<std::string, cairo_surface_t*> byName;
    for (const auto& [name, surface] : review) byName[name] = surface;
    std::vector<std::pair<std::string, cairo_surface_t*>> assembled;
    std::vector<Surface> assembledKeep = assembleFighters(byName, &assembled);
    assembledKeep.push_back(assembleActor(byName));
    assembled.emplace_back("(first fighter)", assembledKeep.back().get());
    review.insert(review.begin(), assembled.begin(), assembled.end());
    for (Sheet s : {Sheet::Pindol, Sheet::Ver2}) {
        std::vector<Placement> placed;
        if (!writeSheet(root + "/texture", sheetName(s), bySheet[s], &placed, error)) return false;
    }
    if (!writeAnimations(root + "/texture", error)) return false;

    for (const ImageArt& img : art.images()) {
        keep.push_back(render(img.w, img.h, img.draw));
        if (!writePng(keep.back().get(), root + "/" + img.folder + "/" + img.file, error)) return false;
        review.emplace_back(img.file, keep.back().get());
    }
    if (!writeParticles(root + "/particle", error)) return false;

    for (const SoundArt& snd : soundCatalogue()) {
        std::vector<unsigned char> mp3;
        // 64 kbps: at lower rates SDL_mixer's decoder keeps a frame of padding at a loop's end.
        if (!encodeMp3(snd.make(), 64, &mp3, error)) return false;
        if (!writeFile(root + "/" + snd.folder + "/" + snd.file, mp3, error)) return false;
    }

    if (!copyFolder(o.assetsDir + "/localize", root + "/localize", error)) return false;
    if (!copyFolder(o.assetsDir + "/levels", root + "/texture", error)) return false;
    if (!writeNameList(root + "/asset_names.txt", error)) return false;
    return writeContactSheet(root + "/contact_sheet.png", review, error);
}

}  // namespace assetgen
