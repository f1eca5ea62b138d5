// A GLES2 context on an off-screen EGL surface (Mesa's surfaceless platform), for the GPU renderer's checks.
#pragma once

#include <memory>
#include <string>

// A pbuffer surface of a fixed size in pixels with an RGBA8888 GLES2 context, current on the
// thread that made it from creation until destruction. Not thread-safe; one at a time.
class EglContext {
public:
    // Null with the reason in `why` when this machine has no EGL device to draw with.
    static std::unique_ptr<EglContext> create(int width, int height, std::string* why);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // The GL renderer's name ("llvmpipe (...)").
    std::string rendererName() const;
    // Presents the surface, as a phone host does after each frame.
    void swap();

private:
    EglContext() = default;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};
