#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/synth/breakpoints.hpp"
#include "song/model/note.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// A loop region [start, end) in samples of the window being read.
struct LoopRegion {
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    bool operator==(const LoopRegion&) const = default;
};

// The part of a prepared sample a note's clip selects, as [start, end) sample
// indices: from the clip start (capped at the length) to the clip end when one
// is given (capped too), otherwise to the end. The window is empty when the
// clip ends before it starts or starts at the sample's end.
struct SampleWindow {
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t size() const { return end > start ? end - start : 0; }
    bool operator==(const SampleWindow&) const = default;
};
SampleWindow clip_window(std::size_t length, const std::optional<NoteClip>& clip);

// A loop region of the prepared sample, relative to the window, when it lies
// inside the window (start >= window start, start < end, end <= window end).
std::optional<LoopRegion> loop_in_window(const std::optional<LoopRegion>& loop,
                                         SampleWindow window);

// Plays a window of a prepared sample at a playback rate (1 = the file's own
// speed), with linear interpolation between source samples.
//
// Without a usable loop the window plays through once: floor(window/rate)
// samples, at least 1. With a loop region inside the window the reader plays
// `note_samples` samples, wrapping from the loop end back to its start with a
// short crossfade, then lets the sample play on to the end of its window
// while the crossfade dies away. Every output is scaled by the volume points
// (at i/length) and `volume`. An empty window or a rate <= 0 plays nothing;
// rates below 1/1024 (ten octaves down) play at 1/1024.
class SamplePlayback {
  public:
    SamplePlayback(std::shared_ptr<const std::vector<float>> samples, std::size_t window_start,
                   std::size_t window_end, double rate, std::vector<WavePoint> volume_points,
                   float volume, std::optional<LoopRegion> loop = std::nullopt,
                   std::uint64_t note_samples = 0);

    // Output samples in total.
    std::uint64_t length() const { return length_; }

    std::optional<float> next();
    std::size_t fill(std::span<float> out);
    // Every remaining sample.
    std::vector<float> render();

    bool looping() const { return looping_; }

  private:
    float read(double e) const;
    float blended(double e, float weight) const;

    std::shared_ptr<const std::vector<float>> samples_;
    const float* window_ = nullptr;
    std::size_t window_length_ = 0;
    double rate_ = 1.0;
    std::vector<WavePoint> volume_points_;
    BreakpointReader volume_reader_;
    float volume_ = 1.0f;

    bool looping_ = false;
    double loop_start_ = 0.0, loop_end_ = 0.0, loop_length_ = 0.0, crossfade_ = 0.0;
    std::uint64_t note_ = 0;
    double end_position_ = 0.0;  // where the loop phase left off (P)
    float end_weight_ = 0.0f;    // crossfade weight at that moment (c0)

    std::uint64_t length_ = 0;
    std::uint64_t i_ = 0;
};

// The reader of one sampled note: the note's clip selects the window; a loop
// region of the sample inside that window makes the note play for
// `note_samples` samples and loop, otherwise the window plays through once at
// `rate`. An empty window plays nothing.
SamplePlayback sample_note_playback(std::shared_ptr<const std::vector<float>> samples,
                                    const std::optional<LoopRegion>& loop,
                                    const std::optional<NoteClip>& clip, double rate,
                                    std::vector<WavePoint> volume_points, float volume,
                                    std::uint64_t note_samples);

}  // namespace velorin
