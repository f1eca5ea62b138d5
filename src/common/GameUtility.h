// Static helpers shared by the whole game: the one random source, CRC-32, frame and circle maths, save keys.
#pragma once

#include <cstdint>
#include <string>

class GameUtility {
public:
    GameUtility() = delete;

    // Standard CRC-32 (reflected, polynomial 0xEDB88320, initial all ones, final complement).
    // A length of 0 (or less) gives 0.
    static uint32_t crc32(const char* data, int length);
    // CRC-32 of the four little-endian bytes of `value` (the check of guarded counters).
    static uint32_t crc32OfInt(int value);

    // The game's single source of randomness: one draw r from the C library generator;
    // r when n is 0, 0 when n is -1, r modulo n otherwise. Seeds itself from the engine clock
    // on first use unless setSeed() or seedFromClock() ran before.
    static int nextInt(int n);
    // Seeds the generator with a fixed value (tests, scripted runs).
    static void setSeed(unsigned int seed);
    // Seeds the generator from the engine clock's wall time (the model does this once at start).
    static void seedFromClock();
    // True once setSeed() or seedFromClock() ran.
    static bool isSeeded() { return seeded_; }

    // Milliseconds to frames at 60 per second, truncated toward zero.
    static int msecToFrame(int milliseconds);

    // True when two circles touch or overlap: squared centre distance <= (ra + rb)^2.
    static bool collisionCircle(float ax, float ay, float ra, float bx, float by, float rb);
    // The same for any point type with public x and y members (the engine's points).
    template <class Point> static bool collisionCircle(const Point& a, float ra, const Point& b, float rb) {
        return collisionCircle(a.x, a.y, ra, b.x, b.y, rb);
    }

    // The store key of element `index` of the array stored under `base`: "base.index".
    static std::string makeSaveKey(const std::string& base, int index);

private:
    static bool seeded_;
};
