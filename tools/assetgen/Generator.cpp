// The generator's driver: draws, packs and writes each resource folder in a fixed order.
#include "Generator.h"

#include "AppIcon.h"
#include "Art.h"
#include "AssetTable.h"
#include "Atlas.h"
#include "Audio.h"
#include "Files.h"
#include "Painter.h"
#include "Plist.h"
#include "Preview.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace assetgen {

namespace {

// Renders drawing functions onto cairo surfaces and turns them into the resource folders: packed
// sheets, single images, particle and animation plists, encoded sounds, copied texts and levels,
// icons and a review sheet. generate() runs these steps in sequence and stops at the first that
// fails, with the reason left in *error. Rendered surfaces stay in one owning vector until it
// returns, because packing, previews and the contact sheet work on plain pointers into it. The
// review list holds frames first and images after them, and the preview lookup depends on that
// order.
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

// Sets *error only on failure. A surface that cairo could not create is also caught here, because
// writing it returns the surface's own error status.
bool writePng(cairo_surface_t* s, const std::string& path, std::string* error) {
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Standard particle-system keys; every system here is a gravity emitter (type 0).
struct ParticleLook {
    // Chosen to fit the emission: the hit look emits 500 per second for 0.08 s, which is 40
    // particles, and the big one 750 for 0.12 s, which is 90. The endless stars average 45 x 2.2 =
    // 99 alive, under their cap of 120.
    int maxParticles;
    // Times are in seconds and the rate is per second. A duration of -1 keeps the emitter running
    // until it is stopped.
    double duration, emissionRate, lifespan, lifespanVar;
    // Angles are in degrees, with 90 pointing up. A variance of 180 either way sprays in a full
    // circle. Negative gravity pulls particles down.
    double angle, angleVar, speed, speedVar, gravityY;
    double startSize, startSizeVar, finishSize;
    // Each look ends with alpha 0, so particles fade out instead of vanishing at the end of their
    // life.
    Rgb start, startVar, finish;
    double posVar, radialAccel, tangentialAccel;
    int blendSource, blendDest;
    const char* texture;
};

// Keys are written in plain ASCII order, which is why blend destination precedes source and alpha
// precedes blue. The fixed zeros are properties that no look varies; to make one adjustable, add a
// field to ParticleLook and replace the zero here.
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
    // The radius and rotatePerSecond keys apply to radial emitters, so they stay zero for type 0.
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
    // One variance serves both axes, so particles start within a square: 6 means up to 6 units
    // either way in x and in y.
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
    // OpenGL's values for GL_SRC_ALPHA and GL_ONE. Together they add each particle's alpha-scaled
    // colour to what is behind it, so overlapping sparks get brighter. The looks below are filled
    // by position, so a field added to ParticleLook needs a value at the same place in all three.
    constexpr int kSrcAlpha = 770, kOne = 1;
    // A short spray of sparks where a blow lands.
    ParticleLook hit{40,
                     0.08,
                     500,
                     0.28,
                     0.08,
                     90,
                     180,
                     260,
                     90,
                     0,
                     30,
                     10,
                     4,
                     Rgb{1, 0.95, 0.6, 1},
                     Rgb{0, 0.05, 0.2, 0},
                     Rgb{1, 0.45, 0.1, 0},
                     6,
                     -200,
                     0,
                     kSrcAlpha,
                     kOne,
                     "particle_hit.png"};
    // The counter blow: more, bigger, redder and longer.
    ParticleLook big{90,
                     0.12,
                     750,
                     0.45,
                     0.12,
                     90,
                     180,
                     420,
                     120,
                     0,
                     52,
                     16,
                     6,
                     Rgb{1, 0.7, 0.3, 1},
                     Rgb{0, 0.1, 0.1, 0},
                     Rgb{1, 0.1, 0.05, 0},
                     10,
                     -300,
                     0,
                     kSrcAlpha,
                     kOne,
                     "particle_hit.png"};
    // The reveal: a steady fountain of golden stars behind the new fighter.
    ParticleLook stars{120,
                       -1,
                       45,
                       2.2,
                       0.6,
                       90,
                       360,
                       160,
                       60,
                       -40,
                       40,
                       16,
                       12,
                       Rgb{1, 0.9, 0.2, 1},
                       Rgb{0, 0.1, 0.1, 0},
                       Rgb{1, 0.75, 0.1, 0},
                       20,
                       0,
                       25,
                       kSrcAlpha,
                       kOne,
                       "particle_star.png"};
    return writeFile(dir + "/particle_hit.plist", particlePlist(hit), error) &&
           writeFile(dir + "/particle_big_hit.plist", particlePlist(big), error) &&
           writeFile(dir + "/particleStarYellow.plist", particlePlist(stars), error);
}

bool writeAnimations(const std::string& dir, std::string* error) {
    PlistWriter pl;
    pl.beginDict();
    pl.beginDict("animations");
    pl.beginDict("game0_hero_anime");
    // Seconds per frame, so the four frames make a cycle of 0.4 s.
    pl.real("delay", 0.1);
    pl.beginArray("frames");
    // Yields game0_hero0 to game0_hero3. These refer to sprite frames by name, so renaming or
    // adding hero frames in the art means changing this loop too.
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

// Copies only the top level of a folder and creates no directory itself; generate() makes both
// targets beforehand. An empty listing counts as success.
bool copyFolder(const std::string& from, const std::string& to, std::string* error) {
    for (const std::string& rel : listFiles(from)) {
        // A slash in the relative path means the file lies in a subfolder. rfind at position 0
        // tests just the start of the name, so README.md is skipped but OLD_README.md is copied.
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
        // The first sight of a kind and name creates an empty list; later entries for the same
        // pair add their area to that row.
        auto& areas = rows[{kindName(a.kind), a.name}];
        if (std::find(areas.begin(), areas.end(), a.area) == areas.end()) areas.push_back(a.area);
    }
    std::string out = "# kind\tname\tused by\n";
    // The map sorts rows by kind and then name, so reordering the asset table does not reorder
    // them. Areas within a row keep the order in which the table first gave them.
    for (const auto& [key, areas] : rows) {
        out += key.first + "\t" + key.second + "\t";
        for (size_t i = 0; i < areas.size(); ++i) out += (i ? ", " : "") + areas[i];
        out += "\n";
    }
    return writeFile(path, out, error);
}

// Every frame and image on a grey checkerboard, with its name, for review; the screen
// previews in a band on top, then the single-item previews, then the frames and images.
bool writeContactSheet(const std::string& path, const std::vector<ReviewPicture>& previews,
                       const std::vector<std::pair<std::string, cairo_surface_t*>>& frames, std::string* error) {
    // Three wide cells share the width of ten small ones: 1700 / 3 gives 566, leaving 2 pixels
    // over at the right edge.
    const int cellW = 170, cellH = 190, cols = 10, pic = 150, wideW = cols * cellW / 3, wideH = 360;
    std::vector<std::pair<std::string, cairo_surface_t*>> items, wide;
    // Both lists borrow the surfaces, so previews and frames must outlive this call.
    for (const ReviewPicture& r : previews) (r.wide ? wide : items).emplace_back(r.name, r.surface.get());
    items.insert(items.end(), frames.begin(), frames.end());
    // Rounds up: 4 wide pictures give (4 + 2) / 3 = 2 rows, and none give 0, which removes the
    // band and lets the small cells start at the top.
    const int bandRows = static_cast<int>((wide.size() + 2) / 3);
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    const int top = bandRows * wideH;
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cellW, top + rows * cellH));
    cairo_t* cr = cairo_create(sheet.get());
    Painter p(cr);
    p.rect(0, 0, cols * cellW, top + rows * cellH);
    p.fill(hex(0x30343a));
    // Draws one picture centred in its box and returns its size in pixels as text for the caption.
    auto place = [&](cairo_surface_t* s, double x, double y, double boxW, double boxH, bool checker) {
        if (checker)
            for (int ty = 0; ty < boxH; ty += 10)
                for (int tx = 0; tx < boxW; tx += 10) {
                    p.rect(x + tx, y + ty, std::min(10.0, boxW - tx), std::min(10.0, boxH - ty));
                    // Tiles alternate by the sum of their coordinates: (10, 0) gives 1 and the
                    // darker grey, (10, 10) gives 2 and the lighter. The pattern shows through
                    // wherever a picture is transparent.
                    p.fill(((tx + ty) / 10) % 2 ? hex(0x9aa0a6) : hex(0xc4c8cc));
                }
        const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // Shrinks to fit but never enlarges. A 300x100 picture in a 150x150 box gets k = min(1,
        // 0.5, 1.5) = 0.5 and is drawn at 150x75.
        const double k = std::min(1.0, std::min(boxW / w, boxH / h));
        cairo_save(cr);
        // Translating before scaling keeps the offset in sheet pixels; the other way round it
        // would shrink by k as well. The surrounding save and restore keep both from affecting the
        // next cell.
        cairo_translate(cr, x + (boxW - w * k) / 2, y + (boxH - h * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // Reports the size before scaling, so the caption gives the real dimensions even when the
        // picture was shrunk.
        return std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
    };
    for (size_t i = 0; i < wide.size(); ++i) {
        const int x = static_cast<int>(i % 3) * wideW, y = static_cast<int>(i / 3) * wideH;
        place(wide[i].second, x + 6, y + 6, wideW - 12, wideH - 36, false);
        p.text(wide[i].first, "DejaVu Sans", 14, false, x + wideW / 2.0, y + wideH - 16, hex(0xffffff), wideW - 10);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Item 12 lands in column 2 of row 1, at x = 340 and y = top + 190.
        const int cx = static_cast<int>(i % cols) * cellW, cy = top + static_cast<int>(i / cols) * cellH;
        const std::string size = place(items[i].second, cx + 10, cy + 6, pic, pic, true);
        p.text(items[i].first + " " + size, "DejaVu Sans", 11, false, cx + cellW / 2.0, cy + pic + 20, hex(0xffffff),
               cellW - 6);
    }
    cairo_destroy(cr);
    return writePng(sheet.get(), path, error);
}

} // namespace

bool generate(const GeneratorOptions& o, std::string* error) {
    const std::string root = o.outDir;
    for (const char* folder : {"bgm", "fonts", "image", "localize", "particle", "se", "texture"})
        if (!makeDirs(root + "/" + folder, error)) return false;

    const ArtSet art = buildArt();

    // Frames: each name once, on one sheet.
    std::set<std::string> seen;
    // Owns every rendered surface. Growing the vector moves the owners, not the surfaces, so the
    // raw pointers stored below stay valid.
    std::vector<Surface> keep;
    std::vector<std::pair<std::string, cairo_surface_t*>> review;
    std::map<Sheet, std::vector<RenderedFrame>> bySheet;
    for (const FrameArt& f : art.frames()) {
        // insert reports false for a name already present. Names are the lookup keys for frames,
        // so a second drawing would otherwise replace the first in the preview map.
        if (!seen.insert(f.name).second) {
            *error = "frame drawn twice: " + f.name;
            return false;
        }
        keep.push_back(render(f.w, f.h, f.draw));
        bySheet[f.sheet].push_back(RenderedFrame{f.name, keep.back().get()});
        review.emplace_back(f.name, keep.back().get());
    }
    // A frame assigned to a sheet outside this list would be rendered but not packed, so a new
    // sheet has to be added here.
    for (Sheet s : {Sheet::Pindol, Sheet::Ver2}) {
        std::vector<Placement> placed;
        if (!writeSheet(root + "/texture", sheetName(s), bySheet[s], &placed, error)) return false;
    }
    if (!writeAnimations(root + "/texture", error)) return false;

    // Runs after all frames are in the review list, so image i sits at index frame count + i.
    for (const ImageArt& img : art.images()) {
        keep.push_back(render(img.w, img.h, img.draw));
        if (!writePng(keep.back().get(), root + "/" + img.folder + "/" + img.file, error)) return false;
        review.emplace_back(img.file, keep.back().get());
    }
    if (!writeParticles(root + "/particle", error)) return false;

    // Previews see frames by name and standalone images as "(file)".
    std::map<std::string, cairo_surface_t*> byName;
    for (size_t i = 0; i < art.frames().size(); ++i) byName[review[i].first] = review[i].second;
    // With 100 frames, image 0 is review[100]. The parentheses keep a file name from clashing with
    // a frame name.
    for (size_t i = 0; i < art.images().size(); ++i)
        byName["(" + review[art.frames().size() + i].first + ")"] = review[art.frames().size() + i].second;
    std::vector<ReviewPicture> previews = reviewPictures(byName);

    for (const SoundArt& snd : soundCatalogue()) {
        std::vector<unsigned char> mp3;
        // 64 kbps: at lower rates SDL_mixer's decoder keeps a frame of padding at a loop's end.
        if (!encodeMp3(snd.make(), 64, &mp3, error)) return false;
        if (!writeFile(root + "/" + snd.folder + "/" + snd.file, mp3, error)) return false;
    }

    if (!copyFolder(o.assetsDir + "/localize", root + "/localize", error)) return false;
    // Levels share the texture folder with the sheets and pindol_anime.plist, so their file names
    // must differ from those.
    if (!copyFolder(o.assetsDir + "/levels", root + "/texture", error)) return false;
    if (!writeAppIcons(root + "/icons/hicolor", error)) return false;
    if (!writeNameList(root + "/asset_names.txt", error)) return false;
    return writeContactSheet(root + "/contact_sheet.png", previews, review, error);
}

} // namespace assetgen
