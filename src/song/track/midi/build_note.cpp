#include "song/track/midi/build_note.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "song/track/midi/sound_loudness.hpp"
#include "song/track/midi/sounds.hpp"

namespace velorin {

float bend_semitones(std::uint32_t value) {
    return static_cast<float>((static_cast<double>(value) - 8192.0) / 8192.0 * 2.0);
}

Note build_note(const MidiNoteSpan& span, std::string_view track_sound,
                std::span<const MidiBend> bends, std::uint16_t ticks_per_quarter,
                const ChannelControls& controls) {
    const double tpq = ticks_per_quarter == 0 ? 1.0 : ticks_per_quarter;
    const bool drum = span.channel == 9;
    const std::uint64_t ticks =
        span.end_tick > span.start_tick ? span.end_tick - span.start_tick : 0;

    Note note;
    if (drum) {
        note.sound = std::string(drum_sound(span.key));
    } else if (!track_sound.empty()) {
        note.sound = std::string(track_sound);
    } else {
        note.sound = std::string(program_sound(span.program));
    }
    note.start = static_cast<float>(static_cast<double>(span.start_tick) / tpq);
    note.pitch = drum ? 0.0f : static_cast<float>(static_cast<int>(span.key) - 69);
    note.length =
        drum ? 0.25f : std::max(static_cast<float>(static_cast<double>(ticks) / tpq), 0.0625f);
    const double velocity = std::round(span.velocity / 127.0 * 100.0) / 100.0;
    NoteControls level = note_controls(controls, span.start_tick, span.end_tick);
    const double volume = velocity * level.gain * sound_balance(note.sound);
    note.volume = static_cast<float>(std::round(volume * 1000.0) / 1000.0);
    note.pan = std::round(level.pan * 1000.0f) / 1000.0f;
    if (drum) return note;
    note.volume_curve = std::move(level.volume_curve);

    // A bend holds from its own tick until the channel's next bend, so the
    // note starts at the bend in effect at its start (the last one at or
    // before it, else none) and every later bend inside it is a step at its
    // own position. The list is in tick order: binary searches find both.
    const auto before = [](const MidiBend& b, std::uint64_t t) { return b.tick < t; };
    const auto after = [](std::uint64_t t, const MidiBend& b) { return t < b.tick; };
    const auto later = std::upper_bound(bends.begin(), bends.end(), span.start_tick, after);
    const auto last = std::lower_bound(later, bends.end(), span.end_tick, before);
    const float at_start = later == bends.begin() ? 0.0f : std::prev(later)->semitones;
    const auto count = static_cast<std::size_t>(last - later);
    if (count == 0 && at_start == 0.0f) return note;

    // Each step takes two points (the held value, then the new one) after
    // the first; beyond the cap the steps are thinned evenly.
    const double width = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    const std::size_t kept = std::min(count, (kMaxBendPointsPerNote - 1) / 2);
    std::vector<WavePoint> points;
    points.reserve(1 + 2 * kept);
    points.push_back(WavePoint{0.0f, at_start, kLinear});
    for (std::size_t k = 0; k < kept; ++k) {
        const std::size_t index =
            kept == count ? k : (kept == 1 ? 0 : k * (count - 1) / (kept - 1));
        const MidiBend& bend = later[static_cast<std::ptrdiff_t>(index)];
        const float held = points.back().y;
        if (bend.semitones == held) continue;
        const auto x = static_cast<float>(
            std::clamp(static_cast<double>(bend.tick - span.start_tick) / width, 0.0, 1.0));
        points.push_back(WavePoint{x, held, kLinear});
        points.push_back(WavePoint{x, bend.semitones, kLinear});
    }
    if (points.size() == 1 && at_start == 0.0f) return note;
    note.set_pitch_curve(points);
    return note;
}

}  // namespace velorin
