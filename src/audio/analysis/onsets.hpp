#pragma once
// Note onsets of a recording: where the spectrum suddenly gains energy, with
// the pitch that sounds just after.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/analysis/frame_spectrum.hpp"

namespace velorin::recording {

struct Onset {
    float time = 0;      // seconds from the start of the recording
    float pitch = 0;     // semitones from 440 Hz, 12 to the octave
    float strength = 0;  // the spectral flux of the onset's frame

    bool operator==(const Onset&) const = default;
};

// The gap the game analyses recordings with: onsets closer than this merge.
inline constexpr float game_min_gap = 0.12f;

// The spectral flux of every frame: the summed rise of log1p of each bin's
// magnitude over the previous frame (0 for the first frame). Empty when the
// recording is shorter than one frame.
std::vector<float> spectral_flux(std::span<const float> samples);

// The frames, in order, whose flux is the largest within three frames on
// either side and exceeds 1.4 times the median of the 21 frames around it
// plus half the mean flux.
std::vector<std::size_t> peak_frames(std::span<const float> flux);

// The pitch whose harmonics (the bin and its 2nd, 3rd and 4th multiples) score
// highest in a magnitude spectrum, searched from 80 Hz up to 2000 Hz.
float spectrum_pitch(std::span<const float> magnitudes, unsigned rate);

// Walks the onsets in order; one that follows the last kept onset by less
// than `min_gap` seconds merges with it: the kept onset keeps its (earlier)
// time, the attack, and takes the pitch and strength of the strictly stronger
// of the two.
std::vector<Onset> merge_close(std::span<const Onset> onsets, float min_gap);

// The onsets of mono samples at `rate` Hz, in time order. A recording shorter
// than one frame, silence, or a rate of 0 has none.
std::vector<Onset> detect(std::span<const float> samples, unsigned rate, float min_gap);

// The same analysis over samples handed in as they are decoded, in pieces
// of any size: the onsets come out identical to `detect` over the whole, and
// it holds only a few frames of samples and spectra, the flux of every frame
// (4 bytes per 512 samples) and the frames that may be onsets.
class OnsetStream {
  public:
    explicit OnsetStream(unsigned rate);
    ~OnsetStream();
    OnsetStream(OnsetStream&&) noexcept;
    OnsetStream& operator=(OnsetStream&&) = delete;

    void add(std::span<const float> samples);
    std::uint64_t samples() const { return samples_; }
    // The onsets, merged at `min_gap`.
    std::vector<Onset> finish(float min_gap) &&;

  private:
    struct Candidate {
        std::size_t frame;
        float median;
        float pitch;
    };
    static constexpr std::size_t buffer_capacity = 1 << 14;

    void take_frame(std::span<const float> frame);
    void decide(std::size_t frame, std::size_t frames);

    unsigned rate_;
    std::unique_ptr<FrameSpectrum> spectrum_;
    std::uint64_t samples_ = 0;
    std::vector<float> buffered_;
    std::vector<float> flux_;
    std::vector<float> previous_;
    std::vector<float> current_;
    std::array<std::vector<float>, 12> recent_;  // magnitudes of the last frames
    std::vector<Candidate> candidates_;
};

}  // namespace velorin::recording
