/*
 * Builds a complete mono WAV image in memory, a 44-byte header followed by the samples, then
 * writes it out in one call, so the size fields are computed up front from the buffer length
 * rather than patched afterwards.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sfx {

namespace {

// WAV is little-endian whatever the host is, so bytes are written one by one.
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string writeWav(const std::filesystem::path& path, const Buffer& buf) {
    constexpr std::uint16_t channels = 1;
    constexpr std::uint16_t bits = 16;
    constexpr std::uint32_t blockAlign = channels * bits / 8;
    const auto dataBytes = static_cast<std::uint32_t>(buf.size() * blockAlign);

    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // Counts everything after this field: the 44-byte header less its first 8 bytes, plus the
    // samples.
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);  // PCM format chunk size
    put16(bytes, 1);   // PCM
    put16(bytes, channels);
    put32(bytes, kSampleRate);
    put32(bytes, kSampleRate * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, bits);
    bytes += "data";
    put32(bytes, dataBytes);
    for (float x : buf) {
        // Clamping comes first because a value beyond 1 would not fit the 16-bit cast and could
        // flip sign; 1.0 becomes 32767 and -1.0 becomes -32767.
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot open " + path.string() + " for writing";
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) return "failed writing " + path.string();
    return {};
}

}  // namespace sfx
