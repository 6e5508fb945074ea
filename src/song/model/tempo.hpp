#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "song/model/curve.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// A constant (start == end) or ramped tempo in beats per minute.
struct TempoRamp {
    float start_bpm = 120.0f;
    float end_bpm = 120.0f;
    bool operator==(const TempoRamp&) const = default;
};

enum class SegmentKind { Constant, Linear, Curved };

// One piece of a resolved tempo map.
struct Segment {
    double start_beat = 0.0;
    double length = 0.0;      // beats; infinite for the closing segment
    double start_time = 0.0;  // seconds
    double start_bpm = 120.0;
    double end_bpm = 120.0;
    SegmentKind kind = SegmentKind::Constant;
    Curve curve = kEase;  // shape of a curved segment

    // Seconds from the segment's start to `beats` into it (clamped to 0..length).
    double seconds_into(double beats) const;
    // Beats into the segment after `seconds` from its start.
    double beats_into(double seconds) const;
    // Tempo `beats` into the segment.
    double bpm_into(double beats) const;
    // Seconds the whole segment lasts.
    double duration() const { return seconds_into(length); }
};

// Resolved tempo for converting between beats and seconds.
class Tempo {
  public:
    // A ramp from `start_bpm` by the factor `ratio` over `length` beats.
    struct Ramp {
        double start_bpm = 120.0;
        double ratio = 1.0;
        double length = 1.0;  // floored at the float epsilon
    };

    Tempo();  // constant 120 bpm
    static Tempo ramp(double start_bpm, double ratio, double length);
    static Tempo constant(double bpm) { return ramp(bpm, 1.0, 1.0); }
    // Tempo map from points (x = beat, y = bpm, curve of the span that starts there).
    static Tempo from_points(std::span<const WavePoint> points, double length);

    double seconds_at(double beat) const;
    double beat_at(double seconds) const;
    double bpm_at(double beat) const;
    double start_bpm() const { return bpm_at(0.0); }
    double end_bpm() const;
    double span_seconds(double start, double length) const {
        return seconds_at(start + length) - seconds_at(start);
    }

    bool is_ramp() const { return std::holds_alternative<Ramp>(shape_); }
    const Ramp* as_ramp() const { return std::get_if<Ramp>(&shape_); }
    // Empty for a ramp.
    std::span<const Segment> segments() const;

  private:
    std::variant<Ramp, std::vector<Segment>> shape_;
};

// The tempo a song states: a constant/ramped tempo or a tempo map.
struct SongTempo {
    std::variant<TempoRamp, std::vector<WavePoint>> value = TempoRamp{};

    bool is_map() const { return std::holds_alternative<std::vector<WavePoint>>(value); }
    // The stated tempo at beat 0.
    float start_bpm() const;
    // The tempo used for playback; `override_bpm` makes it start at that tempo
    // (a map keeps its shape, scaled). `length` is the song length in beats.
    Tempo resolve(std::optional<float> override_bpm, float length) const;

    bool operator==(const SongTempo&) const = default;
};

}  // namespace velorin
