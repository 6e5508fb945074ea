/*
 * Writes a song entry as '@' lines and converts two small pieces of its text, positions and
 * comparison operators. Several values are left out when they equal what their absence means, such
 * as a zero skip, a scale of 1 or the default signature. Plain and timed jumps end in the same
 * clause writer, which takes its operator text from the table that the reverse lookup also
 * searches.
 */
#include "song/track/multisong/song.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <utility>

#include "song/track/format/codecs.hpp"
#include "song/track/multisong/values.hpp"
#include "song/track/serialize/number.hpp"

namespace velorin {

namespace {

// Serves both directions, so a new Comparison needs a row here to be written and recognised.
// Lookups compare the whole text, so "<" cannot match "<=" and the order of rows does not matter.
constexpr std::array<std::pair<Comparison, std::string_view>, 6> comparisons{{
    {Comparison::LessEqual, "<="},
    {Comparison::GreaterEqual, ">="},
    {Comparison::Equal, "=="},
    {Comparison::NotEqual, "!="},
    {Comparison::Less, "<"},
    {Comparison::Greater, ">"},
}};

}  // namespace

SongPosition song_position(std::string_view text) {
    // Numbers win: text that reads as a number becomes a beat, and anything else is kept as a
    // string. A name that looks like a number therefore cannot be used as a position.
    if (auto beat = multisong::number(text, "")) return SongPosition{*beat};
    return SongPosition{std::string(text)};
}

std::string_view comparison_text(Comparison comparison) {
    for (const auto& [kind, text] : comparisons) {
        if (kind == comparison) return text;
    }
    return "==";
}

std::optional<Comparison> comparison_from_text(std::string_view text) {
    for (const auto& [kind, written] : comparisons) {
        if (written == text) return kind;
    }
    return std::nullopt;
}

namespace {

// An absolute tolerance. Neighbouring floats near 120 lie about 0.0000076 apart, so at usual
// tempos two different values always count as different.
constexpr float epsilon = 1.1920929e-7f;

// Each clause opens with its own space and is appended straight after the target. The order is
// fixed: skip, tempo, transition, condition.
void write_clauses(std::string& out, const Jump& jump) {
    if (jump.skip && *jump.skip != 0.0f) out += fmt::format(" {}", trim_float(*jump.skip));
    if (jump.tempo) {
        // The escaped bytes are the UTF-8 multiplication sign, with the number directly behind it:
        // a Carry of 1.5 gives " tempo ×1.5", the other kind " tempo 1.5".
        out += jump.tempo->kind == JumpTempo::Kind::Carry ? " tempo \xc3\x97" : " tempo ";
        out += trim_float(jump.tempo->value);
    }
    if (jump.transition)
        out += " via " + jump.transition->motif + " sound " + jump.transition->sound;
    if (jump.condition) {
        out += " if " + jump.condition->source + " ";
        out += comparison_text(jump.condition->comparison);
        out += fmt::format(" {}", trim_float(jump.condition->value));
    }
}

}  // namespace

void SectionCodec<Song>::serialize(std::string& out, const Song& song) {
    // A binding takes precedence: when one is set, the tempo stored in the song is not written.
    if (song.tempo_binding) {
        out += "@tempo param " + song.tempo_binding->param;
        if (std::fabs(song.tempo_binding->scale - 1.0f) > epsilon)
            out += " " + trim_float(song.tempo_binding->scale);
        out += '\n';
    } else if (const auto* ramp = std::get_if<TempoRamp>(&song.tempo.value)) {
        out += "@tempo " + trim_float(ramp->start_bpm);
        // A ramp that starts and ends at 120 is written as "@tempo 120", without a second number.
        if (std::fabs(ramp->end_bpm - ramp->start_bpm) > epsilon)
            out += " " + trim_float(ramp->end_bpm);
        out += '\n';
    } else {
        const auto& points = std::get<std::vector<WavePoint>>(song.tempo.value);
        // A single point is written as a constant tempo, dropping its x and curve. An empty list
        // writes no tempo line.
        if (points.size() == 1) {
            out += "@tempo " + trim_float(points[0].y) + "\n";
        } else if (!points.empty()) {
            out += "@tempo ";
            // Points are joined by commas, so (0, 120) and (16, 140) give "0 120, 16 140", each
            // followed by its curve suffix.
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (i) out += ", ";
                out += trim_float(points[i].x) + " " + trim_float(points[i].y);
                out += curve_suffix(points[i].curve);
            }
            out += '\n';
        }
    }
    if (song.signature != Signature{}) {
        out += "@signature " + std::to_string(song.signature.beats_per_bar) + " " +
               std::to_string(song.signature.beat_unit) + "\n";
    }
    if (song.seed) out += "@seed " + std::to_string(*song.seed) + "\n";
    for (const auto& [name, initial] : song.params)
        out += "@param " + name + " " + trim_float(initial) + "\n";
    if (song.length) out += "@length " + trim_float(*song.length) + "\n";
    for (const auto& layer : song.layers) out += "@layer " + layer + "\n";
    for (const auto& marker : song.markers)
        out += "@marker " + trim_float(marker.beat) + " " + marker.name + "\n";
    for (const auto& jump : song.jumps) {
        out += "@jump " + jump.target;
        write_clauses(out, jump);
        out += '\n';
    }
    for (const auto& timed : song.timed_jumps) {
        out += "@jump-at ";
        // Mirrors song_position: a beat is written as a number, any other position as its stored
        // text.
        if (const float* beat = std::get_if<float>(&timed.at.value)) {
            out += trim_float(*beat);
        } else {
            out += std::get<std::string>(timed.at.value);
        }
        out += " " + timed.jump.target;
        write_clauses(out, timed.jump);
        out += '\n';
    }
}

}  // namespace velorin
