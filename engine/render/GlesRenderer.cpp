// The OpenGL ES 2 back end of the renderer: draws into whatever GLES2 (or WebGL) context is current.
#include "render/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "render/Texture.h"

namespace eng {

// One texture's upload for one renderer.
struct GlesTextureHandle {
    // The GL texture name, generated in textureName() and deleted either by freeAllUploads() or,
    // after freeHandle(), by a later flush.
    GLuint name = 0;
    // Lets freeHandle(), a static callback, find the renderer whose lists hold this upload, and
    // lets textureName() notice an upload made by another renderer.
    GlesRenderer* owner = nullptr;
    // Back pointer, not retained: it is used to clear the texture's backend fields when the
    // renderer goes first. If the texture goes first, freeHandle() removes the whole handle.
    Texture* texture = nullptr;
};

namespace {

// Positions arrive in pixels with rows counted from the top, as the SDL back end works; the
// vertex shader turns them into clip space with y up. Colours multiply the (straight alpha)
// texel, as SDL's colour modulation does.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_view;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_view.x * 2.0 - 1.0, 1.0 - a_position.y / u_view.y * 2.0, 0.0, 1.0);
}
)";

// The result keeps straight alpha: colour is not multiplied by alpha here, because the
// GL_SRC_ALPHA blend factor in drawBatch() does that. With the white texel the product is simply
// the vertex colour.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// Fixed attribute slots. buildProgram() binds the shader names to them and applyState() points the
// same numbers at the vertex fields, so the two must agree.
enum Attribute : GLuint { kPosition = 0, kUv = 1, kColor = 2 };

// Returns 0 on failure, after logging at most 511 characters of the driver's message; the
// zero-filled buffer keeps that text terminated. On success the caller owns the shader.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
        logError(std::string("renderer: a GLES2 shader does not compile: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Rows of an RGBA image of `width` pixels, top and bottom swapped (GL reads and writes bottom up).
void flipRows(const uint8_t* src, uint8_t* dst, int width, int height) {
    // With width 2 and height 3 a row is 8 bytes, so source row 0 lands at byte 16 and row 2 at
    // byte 0. The buffers must not overlap, since memcpy is used.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(dst + size_t(height - 1 - y) * row, src + size_t(y) * row, row);
}

} // namespace

// Needs a current GLES2 context, and a design size with positive sides because updateMainMapping()
// divides by them. Output sides below 1 are raised to 1. Returns null when the GL objects cannot
// be built; the destructor then frees whatever was already made.
std::unique_ptr<GlesRenderer> GlesRenderer::create(int width, int height, const Size& design) {
    std::unique_ptr<GlesRenderer> r(new GlesRenderer());
    r->design_ = design;
    r->outW_ = std::max(1, width);
    r->outH_ = std::max(1, height);
    if (!r->buildProgram()) return nullptr;
    r->updateMainMapping();
    return r;
}

bool GlesRenderer::buildProgram() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        // One shader may have compiled while the other failed, so whichever exists is deleted
        // here.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute slots take effect only at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kUv, "a_uv");
    glBindAttribLocation(program_, kColor, "a_color");
    glLinkProgram(program_);
    // Deleting an attached shader only marks it; GL keeps it until the program goes, so nothing
    // else has to remember these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        logError("renderer: the GLES2 program does not link");
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    locView_ = glGetUniformLocation(program_, "u_view");
    locTex_ = glGetUniformLocation(program_, "u_tex");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Flat colour is drawn through one white texel, so every batch uses the same program.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return glGetError() == GL_NO_ERROR;
}

// Deletes GL objects, so the context must still be current; after contextLost() the names are zero
// and the lists empty, and nothing is left to delete.
GlesRenderer::~GlesRenderer() {
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    // Entry 0 is the main target, whose framebuffer belongs to the host, so only the entries above
    // it are freed. The release matches the retain in openTarget().
    while (targets_.size() > 1) {
        Target& t = targets_.back();
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        if (t.texture) t.texture->release();
        targets_.pop_back();
    }
    freeAllUploads();
    // Comes after the releases above: a texture that dies there passes its name through
    // freeHandle() into this list.
    if (!deadTextures_.empty()) glDeleteTextures(GLsizei(deadTextures_.size()), deadTextures_.data());
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
}

// The GL names died with the context, so none is deleted here; only the bookkeeping goes. Clearing
// each texture's backend fields keeps it from calling freeHandle() later with a deleted handle.
void GlesRenderer::contextLost() {
    for (GlesTextureHandle* h : uploads_) {
        h->texture->backendHandle = nullptr;
        h->texture->backendFree = nullptr;
        delete h;
    }
    uploads_.clear();
    deadTextures_.clear();
    while (targets_.size() > 1) {
        if (targets_.back().texture) targets_.back().texture->release();
        targets_.pop_back();
    }
    vertices_.clear();
    indices_.clear();
    program_ = vbo_ = ibo_ = white_ = 0; // draws do nothing from here on
    inFrame_ = false;
}

void GlesRenderer::freeAllUploads() {
    // Clears the fields directly instead of calling freeHandle(), which would erase from the set
    // while this loop walks it.
    for (GlesTextureHandle* h : uploads_) {
        glDeleteTextures(1, &h->name);
        h->texture->backendHandle = nullptr;
        h->texture->backendFree = nullptr;
        delete h;
    }
    uploads_.clear();
}

// Called by a texture going away, maybe while no context is current: the GL name waits for
// the owner's next flush.
void GlesRenderer::freeHandle(void* p) {
    auto* h = static_cast<GlesTextureHandle*>(p);
    h->owner->deadTextures_.push_back(h->name);
    h->owner->uploads_.erase(h);
    delete h;
}

void GlesRenderer::setDesignSize(const Size& points) {
    // Written as a negated test so that NaN sides are refused along with zero and negative ones.
    if (!(points.width > 0 && points.height > 0)) return;
    design_ = points;
    updateMainMapping();
}

void GlesRenderer::setOutputSize(int width, int height) {
    outW_ = std::max(1, width);
    outH_ = std::max(1, height);
    updateMainMapping();
}

// Fits the design area into the output at one uniform scale and centres it. For a 1024x768 design
// on 1920x1080, the scale is min(1.875, 1.40625) = 1.40625, the area is 1440 pixels wide, offsetX
// is 240 and offsetY is 0.
void GlesRenderer::updateMainMapping() {
    if (targets_.empty()) targets_.assign(1, Target());
    Target& m = targets_[0];
    scale_ = std::min(float(outW_) / design_.width, float(outH_) / design_.height);
    m.width = outW_;
    m.height = outH_;
    m.scale = scale_;
    m.offsetX = (float(outW_) - design_.width * scale_) * 0.5f;
    m.offsetY = (float(outH_) - design_.height * scale_) * 0.5f;
    m.heightPoints = design_.height;
    // The edges are rounded, not the size, and then clamped to the output. In the example above
    // the base clip runs from x 240 to 1680 and leaves a bar on each side.
    PixelRect base{roundPixel(m.offsetX), roundPixel(m.offsetY), roundPixel(m.offsetX + design_.width * scale_),
                   roundPixel(m.offsetY + design_.height * scale_)};
    base.x0 = std::max(0, base.x0);
    base.y0 = std::max(0, base.y0);
    base.x1 = std::min(outW_, base.x1);
    base.y1 = std::min(outH_, base.y1);
    // This replaces the whole clip stack of the main target, so a size change must not come
    // between a pushClip() and its popClip(). An area with no pixels leaves the base clip empty,
    // and drawTriangles() then skips every draw to it.
    m.clips.assign(1, {});
    if (base.x1 > base.x0 && base.y1 > base.y0) m.clips[0].push_back(base);
}

// Sets the GL state that drawBatch() relies on but does not set itself. It runs at the start of a
// frame and when a target is opened outside one, since the host may have changed anything in
// between.
void GlesRenderer::applyState() {
    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    // The pointers refer to the buffer bound to GL_ARRAY_BUFFER at this moment, so vbo_ must be
    // bound first. Later glBufferData calls refill the same buffer and leave them valid.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, r)));
    glUniform1i(locTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The viewport and u_view must change together with the framebuffer, as the vertex shader divides
// pixel positions by u_view. The program must already be in use, because glUniform2f writes to the
// current one.
void GlesRenderer::bindTarget(const Target& t) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.texture ? t.fbo : mainFbo_);
    glViewport(0, 0, t.width, t.height);
    glUniform2f(locView_, float(t.width), float(t.height));
}

// Gives the GL name to draw with, uploading the pixels when the texture is new here or its version
// has changed. A null texture means flat colour and gives the white texel; 0 means there is
// nothing to draw with and the caller skips the draw. It may flush the batch.
unsigned GlesRenderer::textureName(Texture* texture) {
    if (!texture) return white_;
    auto* h = static_cast<GlesTextureHandle*>(texture->backendHandle);
    // The order of the tests matters: backendHandle is a GlesTextureHandle only if backendFree is
    // this class's function, so h->owner is read only after that has been established.
    if (h && (texture->backendFree != &GlesRenderer::freeHandle || h->owner != this)) {
        // Uploaded by another renderer: that copy goes, this renderer makes its own.
        if (texture->backendFree) texture->backendFree(texture->backendHandle);
        texture->backendHandle = nullptr;
        texture->backendFree = nullptr;
        h = nullptr;
    }
    const int w = texture->getPixelWidth(), hgt = texture->getPixelHeight();
    if (w <= 0 || hgt <= 0) return 0;
    if (!h) {
        h = new GlesTextureHandle();
        h->owner = this;
        h->texture = texture;
        glGenTextures(1, &h->name);
        uploads_.insert(h);
        texture->backendHandle = h;
        texture->backendFree = &GlesRenderer::freeHandle;
        texture->backendVersion = 0;
    }
    if (texture->backendVersion != texture->version()) {
        const std::vector<uint8_t>& px = texture->pixels();
        // Too few pixels for the stated size would make GL read past the buffer. The version is
        // not recorded, so the next draw tries again.
        if (px.size() < size_t(w) * size_t(hgt) * 4) return 0;
        // Triangles waiting in the batch must show the pixels they were drawn with.
        if (h->name == batchTexture_ && !indices_.empty()) flush();
        glBindTexture(GL_TEXTURE_2D, h->name);
        // Any size is allowed in GLES2 with edge clamping and no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Row 0 of the image goes to t = 0, so a vertex's v (0 = top row) samples as it is.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, hgt, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        texture->backendVersion = texture->version();
        texture->dropPixelsIfInFile();
    }
    return h->name;
}

// Checks the draw, converts its corners to target pixels and adds them to the batch; GL draws
// nothing until flush(). Consecutive draws with the same texture and blend mode therefore share
// one batch.
void GlesRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, BlendMode blend) {
    if (!program_ || !vertices || vertexCount <= 0 || !indices || indexCount < 3) return;
    const Target& t = targets_.back();
    if (targets_.size() > 1 && !t.fbo) return; // no usable target: the texture keeps its pixels
    if (t.clips.back().empty()) return;
    if (vertexCount > 65535) {
        logWarnOnce("gles-too-many-vertices", "renderer: a draw of more than 65535 corners is skipped");
        return;
    }
    // Everything is checked before anything is appended, so a refused draw leaves the waiting
    // batch intact.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) {
            logWarnOnce("renderer-bad-index", "renderer: triangle index out of range, draw skipped");
            return;
        }
    // A single NaN or infinite coordinate drops the whole draw, without a log line.
    for (int i = 0; i < vertexCount; ++i)
        if (!std::isfinite(vertices[i].position.x) || !std::isfinite(vertices[i].position.y)) return;

    // Must come before the batch fields are set and the base index is taken, because an upload may
    // flush and empty vertices_.
    const unsigned name = textureName(texture);
    if (!name) return;
    // Indices are 16 bits wide and count from the start of the batch, so it holds at most 65535
    // corners: with 60000 waiting, a draw of 6000 more flushes first.
    if (!vertices_.empty() &&
        (name != batchTexture_ || blend != batchBlend_ || vertices_.size() + size_t(vertexCount) > 65535))
        flush();
    batchTexture_ = name;
    batchBlend_ = blend;
    // Shifts the draw's own indices to its place in the batch: with 4 corners waiting, its index 2
    // is stored as 6.
    const size_t base = vertices_.size();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        // World y counts up and pixel rows count down, hence the subtraction. With heightPoints
        // 768, scale 1.40625 and offsetY 0, y = 768 gives row 0 and y = 0 gives row 1080.
        vertices_.push_back(GlVertex{t.offsetX + v.position.x * t.scale,
                                     t.offsetY + (t.heightPoints - v.position.y) * t.scale, v.uv.x, v.uv.y, v.color.r,
                                     v.color.g, v.color.b, v.color.a});
    }
    // Leftover indices that make no full triangle are dropped: 8 indices give 6.
    for (int i = 0; i < indexCount - indexCount % 3; ++i) indices_.push_back(uint16_t(base + size_t(indices[i])));
}

// Must run before the target, the clip, or the pixels of the batched texture change, because
// drawBatch() uses whatever is current when it runs, not what was current when the triangles were
// added.
void GlesRenderer::flush() {
    if (!indices_.empty()) drawBatch();
    vertices_.clear();
    indices_.clear();
    // After the batch: a texture may have gone while its triangles were waiting in it.
    if (!deadTextures_.empty()) {
        glDeleteTextures(GLsizei(deadTextures_.size()), deadTextures_.data());
        deadTextures_.clear();
    }
}

void GlesRenderer::drawBatch() {
    const Target& t = targets_.back();
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    // Additive leaves the target's alpha as it was. The normal mode accumulates coverage instead:
    // alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, so a texture drawn into keeps a usable
    // alpha.
    if (batchBlend_ == BlendMode::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GlVertex)), vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_SCISSOR_TEST);
    // A clip region is a list of rectangles, and the whole batch is drawn once for each, counting
    // one draw call each time. The rectangles must not overlap, or blended pixels there would be
    // drawn twice.
    for (const PixelRect& r : t.clips.back()) {
        // Rectangles count rows from the top but glScissor from the bottom: on a target 1080 high,
        // y0 = 100 and y1 = 300 give a bottom edge of 780 and a height of 200.
        glScissor(r.x0, t.height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
        glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
        ++drawCalls_;
    }
}

void GlesRenderer::pushClip(const Rect& worldRect, bool inverted) {
    // Triangles already waiting were drawn under the old clip, so they go out before the stack
    // changes.
    flush();
    Target& t = targets_.back();
    const PixelRect c = t.toPixels(worldRect);
    // The new entry is already combined with the one below it, so drawing needs only the top of
    // the stack.
    t.clips.push_back(clipRegion(t.clips.back(), c, inverted));
}

void GlesRenderer::popClip() {
    Target& t = targets_.back();
    if (t.clips.size() <= 1) {
        logWarnOnce("renderer-clip-underflow", "renderer: popClip without a matching pushClip");
        return;
    }
    // The waiting triangles belong to the clip about to be removed.
    flush();
    t.clips.pop_back();
}

void GlesRenderer::beginTarget(Texture* target, const Color4B& clear) { openTarget(target, &clear); }

void GlesRenderer::beginTargetKeepingContents(Texture* target) { openTarget(target, nullptr); }

// Makes `target` the place where drawing goes until endTarget(). Drawing happens in a temporary GL
// texture, and endTarget() copies the result back into the target's pixels. A null `clear` keeps
// the present contents. Targets nest, each with its own clip stack.
void GlesRenderer::openTarget(Texture* target, const Color4B* clear) {
    if (!program_) return;
    flush();
    if (!inFrame_) {
        // Off-screen drawing outside a frame: the host's state is not ours to trust.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        mainFbo_ = GLuint(bound);
        applyState();
    }
    Target t;
    t.texture = target;
    if (target) {
        // Keeps the texture alive until endTarget() has written the result into it, even if the
        // caller lets go of it meanwhile.
        target->retain();
        t.width = target->getPixelWidth();
        t.height = target->getPixelHeight();
    }
    t.heightPoints = float(t.height);
    // The base clip starts empty and gets its full rectangle only once the framebuffer is
    // complete.
    t.clips.assign(1, {});
    if (target && t.width > 0 && t.height > 0) {
        std::vector<uint8_t> start;
        if (!clear) {
            // Drawing goes on over what the texture shows: its rows go in bottom up.
            const std::vector<uint8_t>& px = target->pixels();
            // The buffer is filled with zeros, so a texture without enough pixels in memory starts
            // out transparent.
            start.resize(size_t(t.width) * size_t(t.height) * 4);
            if (px.size() >= start.size()) flipRows(px.data(), start.data(), t.width, t.height);
        }
        glGenTextures(1, &t.colour);
        glBindTexture(GL_TEXTURE_2D, t.colour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     start.empty() ? nullptr : start.data());
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logWarnOnce("gles-target", "renderer: cannot draw into a " + std::to_string(t.width) + "x" +
                                           std::to_string(t.height) + " texture; nothing is drawn");
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.colour);
            t.fbo = t.colour = 0;
        } else {
            bindTarget(t);
            if (clear) {
                // glClear obeys the scissor, and the rectangle of an earlier batch would otherwise
                // limit it.
                glDisable(GL_SCISSOR_TEST);
                glClearColor(clear->r / 255.0f, clear->g / 255.0f, clear->b / 255.0f, clear->a / 255.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            t.clips[0].push_back({0, 0, t.width, t.height});
        }
    }
    // Pushed even when no framebuffer could be made, so each endTarget() still finds its own
    // entry.
    targets_.push_back(std::move(t));
}

void GlesRenderer::endTarget() {
    if (targets_.size() <= 1) {
        logWarnOnce("renderer-target-underflow", "renderer: endTarget without a matching beginTarget");
        return;
    }
    // Draws while this target is still the top entry; its size and clips are needed for the last
    // batch.
    flush();
    Target t = std::move(targets_.back());
    targets_.pop_back();
    if (t.fbo) {
        std::vector<uint8_t> read(size_t(t.width) * size_t(t.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Waits for the GPU to finish and copies every pixel back, so closing a target costs far
        // more than a plain draw.
        glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        std::vector<uint8_t>& px = t.texture->mutablePixels();
        px.resize(read.size());
        flipRows(read.data(), px.data(), t.width, t.height);
        t.texture->markDirty();
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.colour);
        // The closed entry has been popped, so the back is now the enclosing target or the main
        // one.
        bindTarget(targets_.back());
    }
    if (t.texture) t.texture->release();
}

void GlesRenderer::beginFrame(const Color4B& clear) {
    if (!program_) return;
    // Leftover targets are closed before the framebuffer binding is read; otherwise a target's own
    // framebuffer would be taken for the host's.
    while (targets_.size() > 1) {
        logWarnOnce("renderer-target-open", "renderer: a render target was left open at the start of a frame");
        endTarget();
    }
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    mainFbo_ = GLuint(bound);
    updateMainMapping();
    vertices_.clear();
    indices_.clear();
    drawCalls_ = 0;
    inFrame_ = true;
    applyState();
    const Target& m = targets_[0];
    bindTarget(m);
    // The whole output is cleared to black first, then only the design area to the requested
    // colour, which leaves the bars around it black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!m.clips[0].empty()) {
        const PixelRect& b = m.clips[0][0];
        glEnable(GL_SCISSOR_TEST);
        glScissor(b.x0, m.height - b.y1, b.x1 - b.x0, b.y1 - b.y0);
        glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void GlesRenderer::endFrame() {
    if (!program_) return;
    while (targets_.size() > 1) {
        logWarnOnce("renderer-target-open-end", "renderer: a render target was left open at the end of a frame");
        endTarget();
    }
    flush();
    // Trimmed only after the flush, so the last triangles are still drawn under the clip they were
    // given.
    if (targets_[0].clips.size() > 1) {
        logWarnOnce("renderer-clip-open", "renderer: a clip was left pushed at the end of a frame");
        targets_[0].clips.resize(1);
    }
    // Scissoring is turned off so that the host's own clears and draws after the frame are not cut
    // to the last rectangle.
    glDisable(GL_SCISSOR_TEST);
    lastDrawCalls_ = drawCalls_;
    inFrame_ = false;
    frameDone_ = true;
}

// Works only between frames, once one has ended. Gives RGBA rows from the top down, 4 bytes a
// pixel; the output arguments are left untouched on failure.
bool GlesRenderer::readFrame(int& width, int& height, std::string& rgba) {
    if (!frameDone_ || inFrame_ || !program_) return false;
    std::vector<uint8_t> read(size_t(outW_) * size_t(outH_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, mainFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, outW_, outH_, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    if (glGetError() != GL_NO_ERROR) return false;
    width = outW_;
    height = outH_;
    rgba.resize(read.size());
    flipRows(read.data(), reinterpret_cast<uint8_t*>(&rgba[0]), width, height);
    return true;
}

} // namespace eng
