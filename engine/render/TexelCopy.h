// A 1:1 blended or added copy of a lockable SDL texture laid straight onto a software surface, with SDL's pixels.
#pragma once

#include <vector>

#include "render/PixelClip.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Color;

namespace eng {

// Puts the texels `from` of `texture` (a streaming ARGB8888 texture of `renderer`) over the
// pixels `to` (the same size) of `surface` (the ARGB8888 surface `renderer` draws on, needing no
// lock), within each rectangle of `region` and the surface's edges, blended (or added, `add`)
// with colour and alpha modulation `color`: exactly the pixels SDL_RenderCopy gives for that copy
// with one clip rectangle of `region` set at a time. What the renderer has queued goes down first.
// False, with nothing drawn, when the texture cannot be locked. `from` must lie inside the texture.
bool copyTexelsOnto(SDL_Renderer* renderer, SDL_Surface* surface, SDL_Texture* texture, const SDL_Rect& from,
                    const SDL_Rect& to, const std::vector<PixelRect>& region, const SDL_Color& color, bool add);

} // namespace eng
