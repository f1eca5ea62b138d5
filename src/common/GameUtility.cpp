// Static helpers shared by the whole game: the one random source, CRC-32, frame and circle maths, save keys.
#include "common/GameUtility.h"

#include "core/Clock.h"

#include <array>
#include <cstdlib>

// Provides random numbers, checksums, frame conversion, a circle test and save keys as static
// functions. This flag is the class's only data member: setSeed() sets it, seedFromClock() goes
// through setSeed(), and nextInt() reads it to seed itself on first use.
bool GameUtility::seeded_ = false;

namespace {
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Runs one step per bit. For i = 128, seven shifts leave 1, and the eighth step gives
        // 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}
} // namespace

uint32_t GameUtility::crc32(const char* data, int length) {
    if (data == nullptr || length <= 0) return 0;
    // Built on the first call that gets past the guard, then reused.
    static const std::array<uint32_t, 256> table = makeCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t GameUtility::crc32OfInt(int value) {
    // Spelled out byte by byte so the check is the same on any host byte order.
    const uint32_t u = static_cast<uint32_t>(value);
    // Lowest byte first: 0x01020304 is checked as 04 03 02 01.
    const char bytes[4] = {static_cast<char>(u & 0xFFu), static_cast<char>((u >> 8) & 0xFFu),
                           static_cast<char>((u >> 16) & 0xFFu), static_cast<char>((u >> 24) & 0xFFu)};
    return crc32(bytes, 4);
}

int GameUtility::nextInt(int n) {
    if (!seeded_) seedFromClock();
    // Drawn before n is examined, so every call advances the generator by one and a fixed seed
    // gives a repeatable sequence.
    const int r = std::rand();
    if (n == 0) return r;
    if (n == -1) return 0;
    return r % n;
}

void GameUtility::setSeed(unsigned int seed) {
    std::srand(seed);
    seeded_ = true;
}

void GameUtility::seedFromClock() { setSeed(static_cast<unsigned int>(eng::Clock::shared().epochSecondsInt())); }

int GameUtility::msecToFrame(int milliseconds) {
    // 40 ms is 2.4 frames and gives 2.
    return static_cast<int>(static_cast<float>(milliseconds) / 16.666666f);
}

bool GameUtility::collisionCircle(float ax, float ay, float ra, float bx, float by, float rb) {
    const float dx = ax - bx;
    const float dy = ay - by;
    const float r = ra + rb;
    // Comparing squares avoids a root. Radii 3 and 2 at distance 5 give 25 <= 25, a hit.
    return dx * dx + dy * dy <= r * r;
}

std::string GameUtility::makeSaveKey(const std::string& base, int index) { return base + "." + std::to_string(index); }
