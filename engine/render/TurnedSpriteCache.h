// Copies of sprites turned by an angle other than a right angle, made once and then drawn as upright copies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Color;

namespace eng {

// SDL's software renderer draws a turned sprite through its triangle filler, which costs five to
// six times a blended copy of the same pixels. A sprite that stays turned the same way (a body
// at rest, a part that swings through the same angles again and again) is filled once into a
// texture of its own and copied 1:1 after that.
//
// The copy is filled here with the filler's own integer arithmetic (corners cut to whole
// pixels, its edge rule, its texel interpolation), stepped rather than divided at every pixel,
// so it holds the very texels the triangles put down; blending it with the sprite's colour as
// copy modulation gives the frame the triangles give, but for a half-transparent pixel's colour,
// which the copy's blending rounds by at most 1 otherwise. A later draw reuses the copy when its
// shape matches to an eighth of a pixel: the edge vectors (angle and size) and the first
// corner's place within its pixel are rounded to eighths, the image coordinates of the corners
// must be the same. Since the filler puts corners on whole pixels, the copy then stands at most a
// pixel from where the triangles would have put it, and shows the same texels but where a
// corner's whole pixel changed. A shape is only kept in a copy of its own the second time it is
// drawn: parts that turn every frame are filled into one scratch texture and copied from there,
// which keeps nothing and costs less than the triangles; onto pixels the caller can write (the
// headless surface), blendOnto lays them on directly instead, with the very pixels of that copy.
// Every turned sprite is blended as a copy, so that a sprite does not change when its copy is made.
//
// Bounded: at most budget() bytes of copies; when full, copies not drawn in the current or the
// last frame go first; copies not drawn for two seconds of frames are dropped. Not thread-safe;
// the SDL textures belong to the renderer given to get() and must be dropped (clear) before it
// is destroyed.
class TurnedSpriteCache {
public:
    // One turned draw, rounded: the image coordinates of its four corners (1/65536 of the
    // texture), its edge vectors and its first corner's place in its pixel (eighths of a pixel), and
    // which corners its two triangles join.
    using Shape = std::array<int32_t, 17>;
    struct Key {
        const void* image = nullptr; // whose texture the copy was filled from
        unsigned version = 0;        // of that image
        Shape shape{};
        bool operator<(const Key& o) const {
            if (image != o.image) return image < o.image;
            if (version != o.version) return version < o.version;
            return shape < o.shape;
        }
    };
    // A filled copy and where it goes: its top left pixel is at round(corner0 - anchor).
    struct Copy {
        SDL_Texture* sdl = nullptr;
        int width = 0, height = 0;
        float anchorX = 0, anchorY = 0; // the first corner's position in the copy, in pixels
        size_t bytes = 0;
        uint64_t lastUsed = 0;
    };

    TurnedSpriteCache() = default;
    ~TurnedSpriteCache() { clear(); }
    TurnedSpriteCache(const TurnedSpriteCache&) = delete;
    TurnedSpriteCache& operator=(const TurnedSpriteCache&) = delete;

    // Whether the triangles are one turned sprite this cache can take: four corners of a
    // parallelogram (pixel positions) whose image coordinates run along its sides, one colour,
    // not an upright rectangle, and not larger than the budget. Fills `shape` when they are.
    static bool shapeOf(const SDL_Vertex* v, int vertexCount, const int* indices, int indexCount, Shape& shape);

    // How a draw goes: from a kept copy (`copy`); or, a shape without one (`unkept`), through
    // scratch() or blendOnto(); or else (neither) as triangles.
    struct Choice {
        const Copy* copy = nullptr;
        bool unkept = false;
    };
    // The kept copy for `key` (the part to copy is its top left width x height pixels), filled
    // now when the shape is drawn the second time within two seconds. A shape not seen in the
    // last two seconds is remembered and comes back unkept, as does one that finds the budget
    // full; one over the budget comes back as neither. A copy is filled from `texture` (the
    // image's SDL texture, streaming, in `format`) and `v` (the draw's corners, image
    // coordinates as SDL samples them). `frame` counts the caller's frames.
    Choice choose(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key, const SDL_Vertex* v, const int* indices,
                  uint32_t format, uint64_t frame);
    // The draw filled into a scratch texture that the next call refills (null when it cannot be:
    // then it goes as triangles); its top left pixel goes at (placeX, placeY) as a kept copy's.
    const Copy* scratch(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* v, const int* indices,
                        uint32_t format, uint64_t frame);
    // choose(), and scratch() for a draw that comes back unkept: every turned sprite is blended
    // the same way, by a copy.
    const Copy* get(SDL_Renderer* renderer, SDL_Texture* texture, const Key& key, const SDL_Vertex* v,
                    const int* indices, uint32_t format, uint64_t frame);
    // Keeps the room the scratch would take for this draw in the budget, as scratch() does, for
    // a draw put down by blendOnto instead: the copies kept, and so the picture, are the same
    // either way. False when the scratch would not fit (then the draw goes as triangles).
    bool holdScratch(const SDL_Vertex* v, uint64_t frame);
    // Blends the draw's texels straight onto ARGB8888 pixels in memory (`width` x `height`, rows
    // `pitch` bytes apart), inside the clip [clipX0, clipX1) x [clipY0, clipY1): byte for byte the
    // pixels that scratch()'s copy gives when SDL copies it there with blend mode BLEND, colour
    // modulation (r, g, b) and alpha modulation a of `colour`, without filling it. `texture` is
    // the image's (streaming, ARGB8888, as for a copy). False, drawing nothing, for a texture it
    // cannot read or corners outside the image. The caller owns the pixels; nothing may be
    // drawn to them by SDL between.
    static bool blendOnto(SDL_Texture* texture, const SDL_Vertex* v, const int* indices, const SDL_Color& colour,
                          uint8_t* pixels, int pitch, int width, int height, int clipX0, int clipY0, int clipX1,
                          int clipY1);

    // Where the copy's top left pixel goes for a draw whose first corner is at (x, y).
    static int placeX(const Copy& c, float x);
    static int placeY(const Copy& c, float y);

    // Drops the copies filled from `image` (its texture is going or changed).
    void drop(const void* image);
    // Drops copies not drawn for two seconds of frames and forgets old sightings.
    void dropStale(uint64_t frame);
    void clear();

    size_t count() const { return copies_.size(); }
    size_t bytes() const { return bytes_; } // the copies and the scratch texture
    size_t budget() const { return budget_; }
    void setBudget(size_t bytes) { budget_ = bytes; }
    // A budget for an output of that many pixels: half a frame's bytes, at least 1 MB.
    static size_t budgetFor(int outputWidth, int outputHeight);

private:
    const Copy* scratchFor(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* v, const int* indices,
                           uint32_t format, float bx, float by, int w, int h, uint64_t frame);
    bool holdScratch(int w, int h, uint64_t frame);
    void dropScratch();

    std::map<Key, Copy> copies_;
    // The scratch's room in the budget, scratchWidth_ x scratchHeight_, is held while it is in
    // use (scratchHeld_), whether or not its texture (of which width x height are in use) exists.
    Copy scratch_;
    bool scratchHeld_ = false;
    int scratchWidth_ = 0, scratchHeight_ = 0;
    std::map<Key, uint64_t> seen_; // shapes drawn once, and the frame they were last drawn in
    size_t bytes_ = 0;
    size_t budget_ = size_t(1) << 20;
};

} // namespace eng
