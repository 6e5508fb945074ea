/*
 * Turns the in-memory parts of a track into lines of text, appending to a string the caller owns.
 * Each public function lays out one kind of entry and leaves the single lines to small helpers,
 * which share no state beyond that string. A directive is left out when its value equals a
 * default, so the defaults tested here have to match the ones the reader assumes. Values on a line
 * are told apart by position, which is why some defaults are still written when a later value
 * follows them.
 */
#include <array>
#include <cmath>
#include <string_view>

#include "song/track/serialize/note_line.hpp"
#include "song/track/serialize/number.hpp"
#include "song/track/serialize/writer.hpp"

namespace velorin {
namespace {

// The gap between 1.0f and the next larger float. A ratio no further than this from 1 counts as
// not given.
constexpr float kEpsilon = 1.1920929e-7f;

// Heads the harmonic reader takes for something else: directive words, graph
// lines and the "wave" form.
bool head_is_taken(std::string_view name) {
    // A word missing here would be written as a plain line head and read back as that directive,
    // not as a harmonic, so a new head in the reader needs an entry here too.
    static constexpr std::array<std::string_view, 25> words = {
        "voice",        "steps",          "noise",      "decay",       "slide",
        "detune",       "volume",         "attack",     "sample",      "filter",
        "sustain",      "release",        "vibrato",    "tremolo",     "arpeggio",
        "distortion",   "vol-jitter",     "noise-seed", "duty_sweep",  "filter-order",
        "noise-filter", "noise-highpass", "graph",      "graph-pitch", "wave",
    };
    for (const auto w : words) {
        if (w == name) return true;
    }
    // The empty test comes before front(), which needs at least one character. An "@" inside a
    // name would look like the start of a ratio.
    return name.empty() || name.front() == '@' || name.find('@') != std::string_view::npos;
}

// Heads that stand for another waveform unless a ratio follows them.
bool is_alias_without_ratio(std::string_view name) {
    // A harmonic with one of these names and ratio 1 still gets its "@" and ratio, because the
    // bare word would be read as the other waveform.
    return name == "sub" || name == "fifth" || name == "octave";
}

void append_harmonic(std::string& out, const Harmonic& h) {
    const bool ratio_given = std::fabs(h.ratio - 1.0f) > kEpsilon;
    if (head_is_taken(h.waveform)) {
        // The "wave <name> <weight>" form names any drawn wave.
        out += "wave";
        if (ratio_given) {
            out += '@';
            append_float(out, h.ratio);
        }
        out += ' ';
        out += h.waveform;
    } else {
        out += h.waveform;
        if (ratio_given || is_alias_without_ratio(h.waveform)) {
            out += '@';
            append_float(out, h.ratio);
        }
    }
    out += ' ';
    append_float(out, h.amplitude);
    // Only a positive duty is written; zero stands for none.
    if (h.duty > 0.0f) {
        out += " duty ";
        append_float(out, h.duty);
    }
    out += '\n';
}

void append_envelope(std::string& out, std::string_view key, const Envelope& e) {
    if (e == Envelope{}) return;
    out += key;
    out += ' ';
    append_float(out, e.duration);
    // The suffix follows the duration with no space, so both form one word.
    out += curve_suffix(e.curve);
    out += '\n';
}

// The comparison is exact: a value one float step away from the fallback is still written. The
// fallback must be the value the reader uses when the line is absent.
void append_value(std::string& out, std::string_view key, float value, float fallback) {
    if (value == fallback) return;
    out += key;
    out += ' ';
    append_float(out, value);
    out += '\n';
}

// Rate and depth are both written even if one of them is at its default, since only their position
// tells them apart. The shape comes last and may be missing.
void append_modulation(std::string& out, std::string_view key, const Modulation& m) {
    if (m == Modulation{}) return;
    out += key;
    out += ' ';
    append_float(out, m.rate);
    out += ' ';
    append_float(out, m.depth);
    if (!m.shape.empty()) {
        out += ' ';
        out += m.shape;
    }
    out += '\n';
}

// The preset comes first without a keyword; the blend, the overrides and the ensemble each start
// with a word that names them. Overrides keep their stored order.
void append_voice(std::string& out, const SoundVoice& voice) {
    if (!voice.active()) return;
    out += "@voice ";
    out += voice.preset;
    if (voice.blend) {
        out += " blend ";
        out += voice.blend->preset;
        out += ' ';
        append_float(out, voice.blend->weight);
    }
    for (const VoiceOverride& o : voice.overrides) {
        out += ' ';
        out += voice_parameter_name(o.kind);
        out += ' ';
        append_float(out, o.value);
    }
    if (voice.ensemble != 0) {
        out += " ensemble ";
        append_uint(out, voice.ensemble);
    }
    out += '\n';
}

void append_zone(std::string& out, const SampleZone& zone) {
    out += "@sample ";
    // The quotes are what tells a file from a name that is not a file.
    if (zone.is_file) {
        out += '"';
        out += zone.name;
        out += '"';
    } else {
        out += zone.name;
    }
    // Both ends are written even if only one of them narrows the zone, for example " @ 200..400".
    if (!zone.covers_all()) {
        out += " @ ";
        append_float(out, zone.low);
        out += "..";
        append_float(out, zone.high);
    }
    if (zone.channel != 0) {
        out += " channel ";
        append_uint(out, zone.channel);
    }
    out += '\n';
}

}  // namespace

// Harmonics and zones keep their stored order. The graph comes near the end because its further
// lines are indented under their head, and no directive may land between them.
void write_sound(std::string& out, const Sound& sound) {
    for (const Harmonic& h : sound.harmonics) append_harmonic(out, h);
    for (const SampleZone& zone : sound.zones) append_zone(out, zone);
    append_voice(out, sound.voice);
    if (!sound.arpeggio.empty()) {
        out += "@arpeggio ";
        append_floats(out, sound.arpeggio.offsets);
        out += " rate ";
        append_float(out, sound.arpeggio.rate);
        out += '\n';
    }
    append_value(out, "@distortion", sound.distortion, 0.0f);
    append_value(out, "@detune", sound.detune, 0.0f);
    append_value(out, "@vol-jitter", sound.vol_jitter, 0.0f);
    if (sound.steps != 0) {
        out += "@steps ";
        append_uint(out, sound.steps);
        out += '\n';
    }
    append_envelope(out, "@attack", sound.attack);
    append_envelope(out, "@decay", sound.decay);
    append_envelope(out, "@release", sound.release);
    append_value(out, "@sustain", sound.sustain, 1.0f);
    append_value(out, "@noise", sound.noise, 0.0f);
    append_modulation(out, "@vibrato", sound.vibrato);
    append_modulation(out, "@tremolo", sound.tremolo);
    if (sound.slide != Slide{}) {
        out += "@slide ";
        append_float(out, sound.slide.amount);
        out += ' ';
        append_float(out, sound.slide.time);
        out += '\n';
    }
    if (sound.filter != ToneFilter{}) {
        out += "@filter ";
        append_float(out, sound.filter.cutoff);
        // The amount is written even at 0 when an envelope follows. Cutoff 800, amount 0 and an
        // envelope of 0.2 give "800 0 0.2"; without the 0, the duration would stand in the place
        // of the amount.
        if (sound.filter.env_amount != 0.0f || sound.filter.env != Envelope{}) {
            out += ' ';
            append_float(out, sound.filter.env_amount);
        }
        if (sound.filter.env != Envelope{}) {
            out += ' ';
            append_float(out, sound.filter.env.duration);
            out += curve_suffix(sound.filter.env.curve);
        }
        out += '\n';
    }
    if (sound.filter_order != 1) {
        out += "@filter-order ";
        append_uint(out, sound.filter_order);
        out += '\n';
    }
    if (sound.noise_filter != NoiseFilter{}) {
        out += "@noise-filter ";
        append_float(out, sound.noise_filter.cutoff);
        if (sound.noise_filter.order != 1) {
            out += ' ';
            append_uint(out, sound.noise_filter.order);
        }
        out += '\n';
    }
    append_value(out, "@noise-highpass", sound.noise_highpass, 0.0f);
    // Tests whether a seed is present, not its value, so a seed of 0 is written too.
    if (sound.noise_seed) {
        out += "@noise-seed ";
        append_uint(out, *sound.noise_seed);
        out += '\n';
    }
    append_value(out, "@duty_sweep", sound.duty_sweep, 0.0f);
    append_value(out, "@volume", sound.volume, 1.0f);
    if (sound.has_graph()) {
        out += "graph ";
        // front() relies on has_graph() being true only when there is at least one line.
        out += sound.graph.front();
        out += '\n';
        for (std::size_t i = 1; i < sound.graph.size(); ++i) {
            out += "  ";
            out += sound.graph[i];
            out += '\n';
        }
    }
    append_value(out, "graph-pitch", sound.graph_pitch, 440.0f);
}

void write_sample(std::string& out, const Sample& sample) {
    out += "@file \"";
    out += sample.file;
    out += "\"\n";
    if (sample.trim) {
        out += "@trim ";
        append_float(out, sample.trim->start);
        out += "..";
        // Without an end the text stops after the dots, as in "0.5..".
        if (sample.trim->end) append_float(out, *sample.trim->end);
        out += '\n';
    }
    append_value(out, "@stretch", sample.stretch, 1.0f);
    if (sample.reverse) out += "@reverse\n";
    append_value(out, "@gain", sample.gain, 1.0f);
    // One fade that is not zero brings out both numbers, so a fade-out of 2 alone gives "0 2".
    if (sample.fade_in != 0.0f || sample.fade_out != 0.0f) {
        out += "@fade ";
        append_float(out, sample.fade_in);
        out += ' ';
        append_float(out, sample.fade_out);
        out += '\n';
    }
    if (sample.loop) {
        out += "@loop ";
        append_float(out, sample.loop->start);
        out += "..";
        append_float(out, sample.loop->end);
        out += '\n';
    }
}

// The short "equal" form is tried only for a period of exactly 2. With another period, the period
// line comes first and the steps are listed one by one, even if they are evenly spaced. A single
// step is listed as well.
void write_tuning(std::string& out, const Tuning& tuning) {
    if (tuning.period != 2.0f) {
        out += "period ";
        append_float(out, tuning.period);
        out += '\n';
    } else if (tuning.steps.size() > 1 &&
               tuning.steps ==
                   Tuning::equal(static_cast<std::uint32_t>(tuning.steps.size())).steps) {
        // Only an exact match: "equal n" must read back the very same ratios.
        out += "equal ";
        append_uint(out, tuning.steps.size());
        out += '\n';
        // Returning here keeps the list of steps from being written after the short form.
        return;
    }
    append_floats(out, tuning.steps);
    out += '\n';
}

void write_scale(std::string& out, const Scale& scale) {
    if (scale.slots.empty()) return;
    for (std::size_t i = 0; i < scale.slots.size(); ++i) {
        // The space goes before each slot but the first, so the line does not end in one.
        if (i) out += ' ';
        append_uint(out, scale.slots[i]);
    }
    out += '\n';
}

void write_motif_notes(std::string& out, const std::vector<Note>& notes) {
    for (const Note& note : notes) write_note(out, note, false);
}

}  // namespace velorin
