/*
 * Produces random numbers and letter strings. The cryptographic helpers all draw their bytes
 * through draw_or_exit, which ends the process when the platform source fails. GetRandomString
 * instead uses the C runtime generator, and the started flag makes it seed that generator only
 * once per process.
 */
#include "common/utils/system.h"

#include <cstdlib>
#include <ctime>

#include "common/debug.h"

namespace Utils {

namespace {

// Whether GetRandomString has seeded the runtime's generator.
bool started = false;

// Draws size bytes or ends the process: the callers have no failure result.
void draw_or_exit(const char *signature, void *buffer, uint64_t size)
{
    // Only Ok returns; both failure results print their message and fall through to the exit.
    switch (Platform::GetCryptoRandom(buffer, size)) {
    case Platform::RandomResult::Ok:
        return;
    case Platform::RandomResult::SourceUnavailable:
        DebugPrintf("%s: CryptAquireContext error\n", signature);
        break;
    case Platform::RandomResult::ReadFailed:
        DebugPrintf("%s: CryptGenRandom error\n", signature);
        break;
    }
    std::exit(-1);
}

} // namespace

uint64_t RandomInt(uint64_t min, uint64_t max)
{
    if (max <= min)
        return min;
    uint8_t bytes[8];
    draw_or_exit("uint64_t Utils::RandomInt(uint64_t, uint64_t)", bytes, sizeof bytes);
    uint64_t r = 0;
    // bytes[7] becomes the top byte, so the 8 bytes read as a little-endian number.
    for (int i = 7; i >= 0; --i)
        r = r << 8 | bytes[i];
    // E.g. min 10, max 13, r 7: 10 + 7 % 3 = 11.
    return min + r % (max - min);
}

std::string RandomString(uint64_t length)
{
    std::string out;
    out.reserve(length);
    for (uint64_t i = 0; i < length; ++i) {
        // The low bit of one draw picks the case; a second draw picks the letter offset, 0 to 25.
        char base = (RandomInt(0, 0x10000) & 1) ? 'A' : 'a';
        out += static_cast<char>(base + RandomInt(0, 26));
    }
    return out;
}

float RandomProbability()
{
    uint8_t bytes[2];
    draw_or_exit("float Utils::RandomProbability()", bytes, sizeof bytes);
    uint16_t r = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    // 0 gives 0.0 and 65535 gives exactly 1.0.
    return static_cast<float>(r / 65535.0);
}

void GetRandomData(void *buffer, size_t size)
{
    draw_or_exit("void Utils::GetRandomData(void*, size_t)", buffer, size);
}

std::string GetRandomString(uint64_t length)
{
    if (!started) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        started = true;
    }
    std::string out;
    out.reserve(length);
    for (uint64_t i = 0; i < length; ++i) {
        char base = (std::rand() & 1) ? 'A' : 'a';
        out += static_cast<char>(base + std::rand() % 26);
    }
    return out;
}

} // namespace Utils
