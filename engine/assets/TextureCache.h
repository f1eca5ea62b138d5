// Loads images once and keeps them: textures by full path, found through the asset search paths.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

namespace eng {

class Texture;

// Textures are retained by the cache until removed. Names are resolved to full paths by the
// path resolver the application installs (the search paths); the default resolver takes the
// name as the path.
class TextureCache {
public:
    using PathResolver = std::function<std::string(const std::string&)>;

    static TextureCache& shared();

    void setPathResolver(PathResolver resolver);
    // The full path a name resolves to (the name itself when the resolver gives nothing).
    std::string fullPath(const std::string& name) const;

    // The texture for a bare name or a path; null (and one warning per name) when the file is
    // missing or not an image. Not autoreleased beyond the cache's own reference.
    Texture* addImage(const std::string& nameOrPath);
    // For an image a later screen will load: reads its header now and lets the renderer ready
    // what holding it takes; the image itself is read when addImage asks for it. Failures are
    // addImage's, reported when it is called.
    void expectImage(const std::string& nameOrPath);
    // Registers a texture made in memory under `key` (retained); replaces an older one.
    void addTexture(const std::string& key, Texture* texture);
    // Null when nothing is cached under the key (a full path, or a key given to addTexture).
    Texture* textureForKey(const std::string& key) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAll();
    size_t size() const { return textures_.size(); }

    ~TextureCache();

private:
    TextureCache() = default;
    PathResolver resolver_;
    std::map<std::string, Texture*> textures_;
    std::set<std::string> failed_;   // paths that did not load, not retried until removeAll
    std::set<std::string> expected_; // textures made by expectImage, not yet asked for by addImage
    Texture* load(const std::string& nameOrPath, const std::string& path);
};

} // namespace eng
