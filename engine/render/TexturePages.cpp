// Memory for the software renderer's large textures, its pages made ready on a background thread ahead of use.
#include "render/TexturePages.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#define PINDOL_TEXTURE_PAGES 1
#endif

namespace eng {

#ifdef PINDOL_TEXTURE_PAGES
namespace {

// SDL_SIMDAlloc asks SDL_malloc for the pixels plus its alignment and a pointer.
constexpr size_t kSlack = 4096;
constexpr int kSlots = 4;

enum State { kEmpty, kReadying, kTaken };

struct Block {
    // The mapping SDL was given (null until taken), and its length: read by the free hook on any
    // thread, so `base` is published after `capacity` and cleared before the slot is reused.
    std::atomic<void*> base{nullptr};
    std::atomic<int> state{kEmpty};
    size_t wanted = 0, capacity = 0;
    std::future<void*> readying; // the mapping once its pages are in, null when that failed
};

// Made once and never destroyed: SDL may free a texture from a static destructor at exit.
struct Pages {
    Block blocks[kSlots];
    std::mutex lock; // reserving, taking and releasing (never the free hook)
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
Pages& pages() {
    static Pages* p = new Pages();
    return *p;
}

thread_local size_t claimFor = 0;
thread_local bool claimTaken = false;

size_t pageSize() {
    static const size_t n = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    return n;
}

// The pages are written one by one rather than populated with the mapping (MAP_POPULATE): that
// holds the process's memory map for the whole block, and the main thread, mapping memory of
// its own meanwhile, would wait for it. Huge pages (MADV_HUGEPAGE) measured no faster overall and
// can stall on the kernel compacting memory for them.
void* mapReady(size_t capacity) {
    void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* bytes = static_cast<volatile unsigned char*>(p);
    for (size_t at = 0; at < capacity; at += pageSize()) bytes[at] = 0;
    return p;
}

// A block reserved for an allocation of `size`, waiting for its pages if need be; null if none.
void* take(size_t size) {
    Pages& ps = pages();
    std::lock_guard<std::mutex> guard(ps.lock);
    for (Block& b : ps.blocks) {
        if (b.state.load() != kReadying || size < b.wanted || size > b.capacity) continue;
        void* p = b.readying.get();
        if (!p) {
            b.state.store(kEmpty);
            continue;
        }
        b.base.store(p, std::memory_order_release);
        b.state.store(kTaken);
        return p;
    }
    return nullptr;
}

// The block SDL was given at `p`, or null.
Block* blockAt(void* p) {
    if (!p) return nullptr;
    for (Block& b : pages().blocks)
        if (b.base.load(std::memory_order_acquire) == p) return &b;
    return nullptr;
}

void unmap(Block& b) {
    void* p = b.base.load();
    b.base.store(nullptr, std::memory_order_release);
    munmap(p, b.capacity);
    b.state.store(kEmpty);
}

void* SDLCALL hookMalloc(size_t size) {
    if (claimFor && !claimTaken && size >= claimFor && size <= claimFor + kSlack)
        if (void* p = take(size)) {
            claimTaken = true;
            return p;
        }
    return pages().malloc(size);
}

void* SDLCALL hookCalloc(size_t count, size_t size) { return pages().calloc(count, size); }

void* SDLCALL hookRealloc(void* p, size_t size) {
    Block* b = blockAt(p);
    if (!b) return pages().realloc(p, size);
    void* moved = pages().malloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, p, std::min(size, b->capacity));
    unmap(*b);
    return moved;
}

void SDLCALL hookFree(void* p) {
    if (Block* b = blockAt(p)) unmap(*b);
    else pages().free(p);
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        Pages& ps = pages();
        SDL_GetMemoryFunctions(&ps.malloc, &ps.calloc, &ps.realloc, &ps.free);
        SDL_SetMemoryFunctions(hookMalloc, hookCalloc, hookRealloc, hookFree);
    });
}

} // namespace

void TexturePages::reserve(size_t bytes) {
    if (bytes == 0) return;
    install();
    Pages& ps = pages();
    std::lock_guard<std::mutex> guard(ps.lock);
    for (Block& b : ps.blocks) {
        if (b.state.load() != kEmpty) continue;
        b.wanted = bytes;
        b.capacity = (bytes + kSlack + pageSize() - 1) / pageSize() * pageSize();
        b.readying = std::async(std::launch::async, [capacity = b.capacity] { return mapReady(capacity); });
        b.state.store(kReadying);
        return;
    }
}

TexturePages::Claim::Claim(size_t bytes) {
    claimFor = bytes;
    claimTaken = false;
}

TexturePages::Claim::~Claim() { claimFor = 0; }

bool TexturePages::Claim::taken() const { return claimTaken; }

void TexturePages::releaseUnclaimed() {
    Pages& ps = pages();
    std::lock_guard<std::mutex> guard(ps.lock);
    for (Block& b : ps.blocks) {
        if (b.state.load() != kReadying) continue;
        if (void* p = b.readying.get()) munmap(p, b.capacity);
        b.state.store(kEmpty);
    }
}

int TexturePages::waiting() {
    Pages& ps = pages();
    std::lock_guard<std::mutex> guard(ps.lock);
    return int(std::count_if(std::begin(ps.blocks), std::end(ps.blocks),
                             [](const Block& b) { return b.state.load() == kReadying; }));
}

#else

void TexturePages::reserve(size_t) {}
TexturePages::Claim::Claim(size_t) {}
TexturePages::Claim::~Claim() {}
bool TexturePages::Claim::taken() const { return false; }
void TexturePages::releaseUnclaimed() {}
int TexturePages::waiting() { return 0; }

#endif

} // namespace eng
