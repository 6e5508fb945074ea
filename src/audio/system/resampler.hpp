#pragma once
// Converts a source of any rate and of one or two channels into 48000 Hz
// stereo on the way into the output mixer, with libsoxr: in its
// variable-rate mode for the song's sink, so that it can also change its
// speed without clicks, at a fixed rate for voices. Built and primed on the
// game thread (soxr allocates there), pulled only by the audio thread.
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
    // Speeds from `min_speed` to `max_speed` are played; others are clamped.
    static constexpr double min_speed = 1.0 / 64;
    static constexpr double max_speed = 4.0;

    // `variable_speed` off: the input's own rate only (voices); set_speed
    // does nothing, and the converter is cheaper and starts exactly on time.
    explicit Resampler(std::unique_ptr<Source> input, bool variable_speed = true);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Whether the converter could be built (soxr refused nothing).
    bool valid() const { return soxr_ != nullptr; }

    // Audio thread: up to out.size()/2 stereo frames at 48000 Hz; fewer once
    // the input has ended and the converter is drained.
    std::size_t fill(std::span<float> out);

    // Audio thread: the playback speed (1 = as recorded).
    void set_speed(double speed);

    // Game thread, before the converter is handed over. soxr grows its
    // internal buffers with realloc during its first thousands of frames and
    // again for each new ratio; this runs it over silence until they have the
    // size playback needs (at both speed limits and the input's own ratio
    // when the speed varies). A fixed-rate converter then skips the silence
    // still inside it, so its input starts at once; a variable one (a sink,
    // whose queue is still empty) keeps about 5 ms of that silence.
    void prime();

    Source* input() const { return input_.get(); }

  private:
    static constexpr std::size_t block = 512;  // frames pulled from the input at a time

    // soxr's input function: the next frames of the input.
    static std::size_t supply_input(void* state, const void** data, std::size_t requested);

    std::unique_ptr<Source> input_;
    soxr* soxr_ = nullptr;
    unsigned channels_ = 2;
    double speed_ = 1.0;
    std::array<float, block * 2> in_{};
    bool variable_ = true;
    bool priming_ = false;             // the input function gives silence
    std::size_t piece_ = block;        // frames it gives at most per call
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
    explicit ConvertedSource(std::unique_ptr<Source> input) : resampler_(std::move(input), false) {}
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
