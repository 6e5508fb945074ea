/*
 * Changes a song's pace in two separate places: `scale_speed` rewrites the program in place, and
 * `chart_at_speed` divides the times of a chart. Tempos are multiplied by the speed while times
 * and stretches are divided by it, so program and chart stay together only when given the same
 * speed. Scaling the same program twice multiplies the speeds.
 */
#include "game/practice/speed.hpp"

#include <charconv>
#include <cmath>

#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

// The name under which a recording played at another speed is listed in the
// program's samples: no track document can write it.
constexpr std::string_view stretched_prefix = "\x01stretched ";

// Only bpm values change, so 120 bpm at speed 0.75 becomes 90 while a ramp or point keeps its
// place in the song.
void scale_tempo(SongTempo& tempo, float speed) {
    if (auto* ramp = std::get_if<TempoRamp>(&tempo.value)) {
        ramp->start_bpm *= speed;
        ramp->end_bpm *= speed;
        return;
    }
    for (WavePoint& point : std::get<std::vector<WavePoint>>(tempo.value)) point.y *= speed;
}

}  // namespace

std::expected<float, GameError> parse_speed(std::string_view text) {
    float speed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speed);
    // Parsing must reach the end of the text, which refuses "0.75x". `from_chars` accepts "nan",
    // and NaN would slip through both range comparisons, hence the finite check.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(speed) ||
        speed < min_play_speed || speed > max_play_speed)
        return std::unexpected(GameError("speed must be a number from 0.25 to 4"));
    return speed;
}

void scale_speed(SongProgram& program, float speed, bool stretch_recordings) {
    if (speed == 1.0f || !(speed > 0) || !std::isfinite(speed)) return;
    TrackSections& sections = program.document.sections;
    for (auto& entry : sections.songs.entries) {
        Song& song = entry.value;
        scale_tempo(song.tempo, speed);
        for (Jump& jump : song.jumps) {
            // An absolute tempo is a bpm of its own and needs the factor too: at half speed a jump
            // to 140 goes to 70. Other kinds keep their value.
            if (jump.tempo && jump.tempo->kind == JumpTempo::Kind::Absolute)
                jump.tempo->value *= speed;
        }
        for (JumpAt& timed : song.timed_jumps) {
            if (timed.jump.tempo && timed.jump.tempo->kind == JumpTempo::Kind::Absolute)
                timed.jump.tempo->value *= speed;
        }
    }
    if (!stretch_recordings) return;
    // Must run before the loop below, whose new entries already carry the stretch and would
    // otherwise get it twice. At speed 0.5 a stretch of 1 becomes 2.
    for (auto& entry : sections.samples.entries) entry.value.stretch /= speed;
    // A sound that names its recording's file directly plays it through a
    // sample entry of its own, stretched.
    for (auto& entry : sections.sounds.entries) {
        for (SampleZone& zone : entry.value.zones) {
            if (!zone.is_file) continue;
            std::string name = std::string(stretched_prefix) + zone.name;
            // The lookup lets zones that name the same file share one entry.
            if (!program.resolve_sample(name)) {
                Sample sample;
                sample.file = zone.name;
                sample.stretch = 1.0f / speed;
                sections.samples.entries.push_back({name, std::move(sample), std::nullopt});
            }
            // The zone now refers to the sample entry by name. Its old name, the file, had to be
            // copied into the sample before being overwritten here.
            zone.is_file = false;
            zone.name = std::move(name);
        }
    }
}

Chart chart_at_speed(Chart chart, float speed) {
    // Written as a negation so that NaN, like zero and negative speeds, leaves the chart as it is.
    if (speed == 1.0f || !(speed > 0)) return chart;
    for (ChartNote& note : chart.notes) note.time /= speed;
    chart.length /= speed;
    return chart;
}

}  // namespace velorin
