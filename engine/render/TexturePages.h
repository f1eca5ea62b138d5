// Memory for the software renderer's large textures, its pages made ready on a background thread ahead of use.
#pragma once

#include <cstddef>

namespace eng {

// SDL's software renderer allocates each new texture's pixels itself (with SDL_malloc) and clears
// them. On fresh memory that clear takes a page fault for every 4 KB: for the two sheets, some
// 20 ms of the main thread at start-up. TexturePages lets those pages be faulted in ahead, on a
// background thread, and hands them to SDL's allocator when the texture is made, so that its
// clear is a plain memory write.
//
// reserve() installs allocator hooks in SDL the first time (they pass every other allocation to
// the allocator SDL had, so memory SDL took before is freed as before). A reserved block goes only
// to an allocation of its size made on the thread holding a Claim, and it is unmapped when SDL
// frees it. Not for the browser build (no threads there): reserve() does nothing.
class TexturePages {
public:
    // Starts readying a block for an allocation of `bytes` (a texture's pixel bytes). Without a
    // free slot, or where it cannot be done, nothing happens and the texture is made as before.
    static void reserve(size_t bytes);

    // While one lives, the calling thread's next SDL allocation of `bytes` (plus SDL's alignment
    // slack) takes a block reserved for that size, waiting for it to be ready if need be.
    class Claim {
    public:
        explicit Claim(size_t bytes);
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        // Whether the allocation took a reserved block.
        bool taken() const;
    };

    // Unmaps the blocks reserved and never taken (a texture that was not made after all).
    static void releaseUnclaimed();

    // Blocks reserved and not yet taken (for tests).
    static int waiting();
};

} // namespace eng
