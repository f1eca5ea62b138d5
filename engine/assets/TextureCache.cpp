// Loads images once and keeps them: textures by full path, found through the asset search paths.
#include "assets/TextureCache.h"

#include <sys/stat.h>

#include "base/Log.h"
#include "render/PngImage.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace eng {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

// Safe at exit: a renderer frees its uploads (and unhooks them from textures) when it goes.
TextureCache::~TextureCache() { removeAll(); }

void TextureCache::setPathResolver(PathResolver resolver) { resolver_ = std::move(resolver); }

std::string TextureCache::fullPath(const std::string& name) const {
    if (!resolver_) return name;
    std::string p = resolver_(name);
    return p.empty() ? name : p;
}

Texture* TextureCache::addImage(const std::string& nameOrPath) {
    if (nameOrPath.empty()) {
        logWarnOnce("texture-empty-name", "texture: asked for an image with an empty name");
        return nullptr;
    }
    std::string path = fullPath(nameOrPath);
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        // Expected earlier: its image is read from now on.
        if (expected_.erase(path))
            if (Renderer* r = Renderer::current()) r->prepare(it->second);
        return it->second;
    }
    Texture* t = load(nameOrPath, path);
    if (t)
        if (Renderer* r = Renderer::current()) r->prepare(t);
    return t;
}

void TextureCache::expectImage(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return;
    const std::string path = fullPath(nameOrPath);
    if (textures_.count(path) || failed_.count(path)) return;
    // Anything wrong with the file is left for addImage to report, where it is asked for.
    struct stat st;
    int w = 0, h = 0;
    std::string error;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !isPngFile(path) || !readPngSize(path, w, h, error))
        return;
    Texture* t = load(nameOrPath, path);
    if (!t) return;
    expected_.insert(path);
    if (Renderer* r = Renderer::current()) r->expect(t);
}

Texture* TextureCache::load(const std::string& nameOrPath, const std::string& path) {
    if (failed_.count(path)) return nullptr;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        failed_.insert(path);
        logWarnOnce("texture-missing:" + nameOrPath, "texture: image not found: " + nameOrPath);
        return nullptr;
    }
    // PNG images are read when first drawn, straight into the renderer's copy; the renderer
    // starts on that at once, in the background, so several sheets decode side by side.
    Texture* t = isPngFile(path) ? Texture::createFromPngFile(path) : Texture::createFromFile(path);
    if (!t) {
        failed_.insert(path);
        return nullptr;
    }
    t->retain();
    textures_[path] = t;
    return t;
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return;
    texture->retain();
    auto it = textures_.find(key);
    if (it != textures_.end()) it->second->release();
    textures_[key] = texture;
    failed_.erase(key);
    expected_.erase(key);
}

Texture* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second == texture) {
            texture->release();
            expected_.erase(it->first);
            textures_.erase(it);
            return;
        }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    it->second->release();
    expected_.erase(it->first);
    textures_.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            it->second->release();
            expected_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAll() {
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
    failed_.clear();
    expected_.clear();
}

} // namespace eng
