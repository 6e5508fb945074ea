#pragma once
// Converts a source of any rate and of one or two channels into 48000 Hz
// stereo on the way into the output mixer, at a fixed rate with libsoxr
// (voices and cues; the song's sink has its own converter, whose speed
// changes). Built and primed on the game thread (soxr allocates there),
// pulled only by the audio thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/mixer/source.hpp"

struct soxr;

namespace velorin {

inline constexpr unsigned output_rate = 48000;

class Resampler {
  public:
    explicit Resampler(std::unique_ptr<Source> input);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Whether the converter could be built (soxr refused nothing).
    bool valid() const { return soxr_ != nullptr; }

    // Audio thread: up to out.size()/2 stereo frames at 48000 Hz; fewer once
    // the input has ended and the converter is drained.
    std::size_t fill(std::span<float> out);

    // Game thread, before the converter is handed over. soxr grows its
    // internal buffers with realloc during its first thousands of frames;
    // this runs it over silence until they have the size playback needs,
    // then skips the silence still inside it, so that the input starts at
    // once, as from a fresh converter (but for a fraction of a frame).
    void prime();

    Source* input() const { return input_.get(); }

  private:
    static constexpr std::size_t block = 512;  // frames pulled from the input at a time

    // soxr's input function: the next frames of the input.
    static std::size_t supply_input(void* state, const void** data, std::size_t requested);

    std::unique_ptr<Source> input_;
    soxr* soxr_ = nullptr;
    unsigned channels_ = 2;
    std::array<float, block * 2> in_{};
    bool priming_ = false;             // the input function gives silence
    std::uint64_t primed_frames_ = 0;  // silent input frames given
    std::uint64_t input_frames_ = 0;   // frames taken from the input
    std::uint64_t output_frames_ = 0;  // frames given by `fill`
    bool input_ended_ = false;
    bool drained_ = false;
    std::array<float, block * 2> out_{};  // converted frames in the input's channel count
};

// A source converted to 48000 Hz stereo: what the output mixer sums.
class ConvertedSource : public Source {
  public:
    explicit ConvertedSource(std::unique_ptr<Source> input) : resampler_(std::move(input)) {}
    bool valid() const { return resampler_.valid(); }
    // Game thread: see Resampler::prime.
    void prime() { resampler_.prime(); }
    std::size_t fill(std::span<float> out) override { return resampler_.fill(out); }
    unsigned rate() const override { return output_rate; }
    unsigned channels() const override { return 2; }

  private:
    Resampler resampler_;
};

}  // namespace velorin
