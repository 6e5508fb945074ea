#pragma once
// Rendered voices of one layer render, shared between bit-identical notes:
// same sound, length to the nanosecond, arpeggio, pitch points and volume
// points, every float compared by its bit pattern.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

using CachedVoice = std::shared_ptr<const std::vector<float>>;

// The identity of a voice as a byte string.
class VoiceKey {
  public:
    VoiceKey(std::string_view sound, std::chrono::nanoseconds length, const Arpeggio& arpeggio,
             std::span<const WavePoint> pitch_points, std::span<const WavePoint> volume_points);

    const std::string& bytes() const { return bytes_; }
    bool operator==(const VoiceKey&) const = default;

  private:
    std::string bytes_;
};

class VoiceCache {
  public:
    // The cache holds at most this many samples in total (32 MiB of floats).
    static constexpr std::size_t max_samples = 0x800000;  // 8,388,608

    CachedVoice find(const VoiceKey& key) const;
    // Stores the samples when the total stays within the cap; false when full.
    bool insert(const VoiceKey& key, CachedVoice samples);

    std::size_t samples() const { return samples_; }
    std::size_t entries() const { return map_.size(); }
    std::size_t hits() const { return hits_; }

  private:
    std::unordered_map<std::string, CachedVoice> map_;
    std::size_t samples_ = 0;
    mutable std::size_t hits_ = 0;
};

}  // namespace velorin
