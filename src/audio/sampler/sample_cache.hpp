#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"
#include "audio/player_error.hpp"
#include "audio/sampler/sample_playback.hpp"
#include "audio/synth/sound_bank.hpp"
#include "song/model/sample.hpp"
#include "song/model/sound.hpp"

namespace velorin {

using SharedSamples = std::shared_ptr<const std::vector<float>>;

// The mono 44100 Hz samples of one `Sample` after trim, stretch, gain, fades
// and reverse, with its loop region in samples of the result when one is set.
struct PreparedSample {
    SharedSamples samples;
    std::optional<LoopRegion> loop;
};

// Decoded recordings by resolved path, and prepared samples by path and
// settings. Each file is decoded once per cache, also when several render
// workers ask for it at the same time; results are immutable and shared.
// Decoding failures are remembered too, so a bad file is read only once.
class SampleCache {
  public:
    // An absolute path as it is; a relative one joined to the document's folder
    // (as it is when the folder is empty); both in normal form.
    static std::filesystem::path resolve_path(const std::string& file,
                                              const std::filesystem::path& document_folder);

    // The samples of a recording entry, prepared.
    [[nodiscard]] std::expected<PreparedSample, PlayerError> load(
        const Sample& sample, const std::filesystem::path& document_folder);

    // The samples of a sampler zone: a quoted file path plays the whole file;
    // a bare name is looked up in the bank ("unknown sample '{}'").
    [[nodiscard]] std::expected<PreparedSample, PlayerError> load_zone(
        const SampleZone& zone, const SoundBank& bank,
        const std::filesystem::path& document_folder);

    // The whole decoded file at a resolved path: its channels mixed, or only
    // the `channel`-th (from 1) when it has that many.
    [[nodiscard]] std::expected<SharedSamples, PlayerError> decoded(
        const std::filesystem::path& path, unsigned channel = 0);

    // Bytes of samples the cache holds, decoded and prepared, each shared
    // buffer counted once; files still being decoded are not counted.
    std::uint64_t bytes();

  private:
    using Decoded = std::expected<SharedSamples, DecodeError>;

    std::mutex mutex_;
    std::map<std::string, std::shared_future<Decoded>> files_;
    std::map<std::string, PreparedSample> prepared_;
};

// The processing steps of a recording entry on already decoded samples:
// trim, stretch, gain, reverse, fades (applied to the order that plays) and
// the loop region. Returns `decoded` itself when nothing changes.
PreparedSample prepare_sample(const SharedSamples& decoded, const Sample& sample);

}  // namespace velorin
