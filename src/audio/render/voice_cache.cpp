/*
 * Builds byte-string keys from what shapes a voice and maps them to shared sample buffers, up to a
 * fixed total of samples.
 */
#include "audio/render/voice_cache.hpp"

#include <bit>

namespace velorin {

namespace {

// Writes the lowest byte first in a fixed width, so 0x0102 in 4 bytes becomes 02 01 00 00.
void put(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}
void put_float(std::string& out, float value) {
    put(out, std::bit_cast<std::uint32_t>(value), 4);
}

// The leading count keeps pitch points from being mistaken for volume points when the two lists
// follow each other.
void put_points(std::string& out, std::span<const WavePoint> points) {
    put(out, points.size(), 4);
    for (const WavePoint& p : points) {
        put_float(out, p.x);
        put_float(out, p.y);
        out.push_back(static_cast<char>((p.curve.ease_in ? 1 : 0) | (p.curve.ease_out ? 2 : 0)));
    }
}

}  // namespace

VoiceKey::VoiceKey(std::string_view sound, std::chrono::nanoseconds length,
                   const Arpeggio& arpeggio, std::span<const WavePoint> pitch_points,
                   std::span<const WavePoint> volume_points) {
    bytes_.reserve(sound.size() + 32 + 9 * (pitch_points.size() + volume_points.size()) +
                   4 * arpeggio.offsets.size());
    // The name's length first, so that no name can run into the numbers.
    put(bytes_, sound.size(), 4);
    bytes_.append(sound);
    put(bytes_, static_cast<std::uint64_t>(length.count()), 8);
    put_float(bytes_, arpeggio.rate);
    put(bytes_, arpeggio.offsets.size(), 4);
    for (const float offset : arpeggio.offsets) put_float(bytes_, offset);
    put_points(bytes_, pitch_points);
    put_points(bytes_, volume_points);
}

CachedVoice VoiceCache::find(const VoiceKey& key) const {
    const auto found = map_.find(key.bytes());
    if (found == map_.end()) return nullptr;
    ++hits_;
    return found->second;
}

bool VoiceCache::insert(const VoiceKey& key, CachedVoice samples) {
    if (!samples) return false;
    const std::size_t size = samples->size();
    // Subtracting from the cap cannot wrap, since samples_ never exceeds it, whereas adding size
    // to samples_ could overflow.
    if (size > max_samples - samples_) return false;
    // A key already present keeps its first buffer and adds nothing to the total, but still
    // reports true.
    if (map_.try_emplace(key.bytes(), std::move(samples)).second) samples_ += size;
    return true;
}

}  // namespace velorin
