#pragma once
// The song sink's rate conversion: an endless 44100 Hz stereo input to 48000
// Hz at an adjustable speed. At speed 1, where a song nearly always plays, a
// fixed-ratio converter runs, many times cheaper than a variable-rate one.
// When the speed moves away from 1 a variable-rate converter takes over, and
// once the speed is back at 1 it hands back. Each hand-over is a short
// crossfade: the incoming converter is started on the recent input kept in
// a history, placed so that both converters play the same instant (their
// filter delays differ), so the switch neither clicks nor jumps in time.
// Built and primed on the game thread (soxr allocates there), pulled only by
// the audio thread, where nothing allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/mixer/source.hpp"
#include "audio/system/resampler.hpp"

struct soxr;

namespace velorin {

class SongConverter {
  public:
    static constexpr unsigned input_rate = 44100;
    // Speeds from `min_speed` to `max_speed` are played; others are clamped.
    static constexpr double min_speed = 1.0 / 64;
    static constexpr double max_speed = 4.0;
    // Output frames over which one converter fades into the other (5.3 ms).
    static constexpr std::size_t crossfade_frames = 256;
    // Output frames over which a change of speed glides (5 ms).
    static constexpr std::size_t glide_frames = 240;

    explicit SongConverter(std::unique_ptr<Source> input);
    ~SongConverter();
    SongConverter(const SongConverter&) = delete;
    SongConverter& operator=(const SongConverter&) = delete;

    bool valid() const { return fixed_.converter != nullptr && variable_.converter != nullptr; }

    // Game thread, before the converter is handed over: soxr grows its
    // buffers while it runs its first blocks and for each new ratio; this runs
    // both converters over silence until they have the size playback needs.
    // The input starts on the first output frame all the same.
    void prime();

    // Audio thread: the playback speed (1 = as recorded).
    void set_speed(double speed);
    // Audio thread: fills `out` (stereo) completely; an input that gives
    // fewer frames than asked is continued with silence.
    void fill(std::span<float> out);

    // Audio thread: input frames read past the one the next output frame
    // plays (what the converters hold, 8 to 25 ms at speed 1: the fixed one
    // filters in large blocks).
    std::uint64_t read_ahead() const;

    // Whether the variable-rate converter is sounding (also while fading).
    bool variable_rate() const { return mode_ != Mode::fixed; }
    Source* input() const { return input_.get(); }

  private:
    static constexpr std::size_t block = 512;     // frames handed to a converter at a time
    static constexpr std::size_t history = 8192;  // input frames kept for a restart
    static constexpr std::size_t chunk = 256;     // output frames produced at a time

    // One converter and where it reads the input.
    struct Lane {
        soxr* converter = nullptr;
        SongConverter* owner = nullptr;
        std::uint64_t cursor = 0;  // the next input frame it is given
        std::uint64_t fed = 0;     // frames it has been given since it was built
        std::uint64_t made = 0;    // frames it has given
        bool priming = false;      // it is given silence
    };

    // The variable converter's own account of its ratio, so that its
    // position in the input is known without asking soxr: a new ratio moves
    // linearly from the current one over its glide, as soxr does.
    struct Glide {
        double ratio = 0.0;
        double from = 0.0;
        double to = 0.0;
        std::size_t length = 0;
        std::size_t done = 0;
        // Input frames passed per output frame, summed since the converter was built.
        double timeline = 0.0;
        double current() const;
    };

    enum class Mode { fixed, to_variable, variable, to_fixed };

    static std::size_t supply(void* state, const void** data, std::size_t requested);
    // Pulls the input until the history holds frames before `end`.
    void read_to(std::uint64_t end);
    void run(Lane& lane, float* out, std::size_t frames);
    void discard(Lane& lane, std::size_t frames);
    void set_ratio(double ratio, std::size_t glide);
    // The input frame (with its fraction) the next output frame of each converter plays.
    double fixed_position() const;
    double variable_position() const;
    // Restart one converter on the history so that its next output frame
    // plays input frame `position`.
    void align_fixed(double position);
    void align_variable(double position);
    void crossfade(float* out, std::size_t frames, bool to_variable);

    std::unique_ptr<Source> input_;
    Lane fixed_;
    Lane variable_;
    Glide glide_;
    Mode mode_ = Mode::fixed;
    bool started_ = false;
    double wanted_ = 1.0;   // the speed asked for
    double applied_ = 1.0;  // the speed the variable converter glides to
    std::size_t faded_ = 0;
    std::uint64_t written_ = history;  // input frames in the history, the first ones silent
    std::array<float, history * 2> ring_{};
    std::array<float, chunk * 2> other_{};  // the outgoing converter's frames while fading
    std::array<float, chunk * 2> waste_{};  // frames run through and dropped
    std::array<float, crossfade_frames> fade_{};
};

}  // namespace velorin
