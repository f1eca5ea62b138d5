// Catalogue bookkeeping for the drawn pictures.
#include "Art.h"

namespace assetgen {

// Collects pictures as names, sizes and draw callbacks; nothing is painted here. buildArt() passes
// one ArtSet through the art modules, which register their pictures in call order, and returns it
// by value.
const char* sheetName(Sheet s) { return s == Sheet::Pindol ? "pindol_UntitledSheet" : "tex_ver2_UntitledSheet"; }

void ArtSet::frame(const std::string& name, Sheet sheet, int w, int h, DrawFn draw) {
    frames_.push_back(FrameArt{name, sheet, w, h, std::move(draw)});
}

void ArtSet::lettered(const std::string& name, Sheet sheet, int w, int h, const std::string& english,
                      const std::string& japanese,
                      std::function<void(Painter&, int, int, const std::string&, bool)> draw) {
    // Both closures copy the callback and their text, because they run after lettered() has
    // returned. The name "x" registers "x" in English and "x_ja" in Japanese.
    frame(name, sheet, w, h, [draw, english](Painter& p, int fw, int fh) { draw(p, fw, fh, english, false); });
    frame(name + "_ja", sheet, w, h, [draw, japanese](Painter& p, int fw, int fh) { draw(p, fw, fh, japanese, true); });
}

void ArtSet::image(const std::string& folder, const std::string& file, int w, int h, DrawFn draw) {
    images_.push_back(ImageArt{folder, file, w, h, std::move(draw)});
}

ArtSet buildArt() {
    ArtSet art;
    addUiArt(art);
    addFighterArt(art);
    addWorldArt(art);
    addBattleArt(art);
    addClassicArt(art);
    addImageArt(art);
    return art;
}

} // namespace assetgen
