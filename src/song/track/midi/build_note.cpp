#include "song/track/midi/build_note.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "song/track/midi/sounds.hpp"

namespace velorin {

float bend_semitones(std::uint32_t value) {
    return static_cast<float>((static_cast<double>(value) - 8192.0) / 8192.0 * 2.0);
}

Note build_note(const MidiNoteSpan& span, std::string_view track_sound, std::span<const MidiBend> bends,
                std::uint16_t ticks_per_quarter) {
    const double tpq = ticks_per_quarter == 0 ? 1.0 : ticks_per_quarter;
    const bool drum = span.channel == 9;
    const std::uint64_t ticks = span.end_tick > span.start_tick ? span.end_tick - span.start_tick : 0;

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
    note.length = drum ? 0.25f : std::max(static_cast<float>(static_cast<double>(ticks) / tpq), 0.0625f);
    note.volume = static_cast<float>(std::round(span.velocity / 127.0 * 100.0) / 100.0);
    if (drum) return note;

    // The bends inside [start, end): the list is in tick order, so a binary
    // search finds the first one.
    const auto before = [](const MidiBend& b, std::uint64_t t) { return b.tick < t; };
    const auto first = std::lower_bound(bends.begin(), bends.end(), span.start_tick, before);
    const auto last = std::lower_bound(first, bends.end(), span.end_tick, before);
    const auto count = static_cast<std::size_t>(last - first);
    if (count == 0) return note;

    const double width = static_cast<double>(std::max<std::uint64_t>(ticks, 1));
    const std::size_t kept = std::min(count, kMaxBendPointsPerNote);
    std::vector<WavePoint> points;
    points.reserve(kept);
    for (std::size_t k = 0; k < kept; ++k) {
        // Evenly spaced picks when thinning; every bend otherwise.
        const std::size_t index = kept == count ? k : k * (count - 1) / (kept - 1);
        const MidiBend& bend = first[static_cast<std::ptrdiff_t>(index)];
        const double x = std::clamp(static_cast<double>(bend.tick - span.start_tick) / width, 0.0, 1.0);
        points.push_back(WavePoint{static_cast<float>(x), bend.semitones, kLinear});
    }
    note.set_pitch_curve(points);
    return note;
}

}  // namespace velorin
