/*
 * Writes a layer as text: a line of directives, the groove lines, the notes, then the placed
 * motifs and subtracks. Everything is appended to the caller's `out`, but the directives are first
 * gathered in a string of their own, so a layer with default settings yields no empty line.
 * Several values are left out when they equal a default, so the defaults tested here have to agree
 * with those assumed when the text is read back. Notes go out ordered by start, whatever their
 * order in the layer, which itself is not changed.
 */
#include <algorithm>
#include <numeric>
#include <vector>

#include "song/track/serialize/note_line.hpp"
#include "song/track/serialize/number.hpp"
#include "song/track/serialize/writer.hpp"

namespace velorin {
namespace {

// Appends the arguments of an effect after its type name. The numbers carry no labels, so their
// order is part of the format. `std::visit` must find an overload for each alternative of
// `Effect`, so a new effect type needs one here.
struct EffectWriter {
    std::string& out;

    void numbers(std::initializer_list<float> values) {
        for (const float v : values) {
            out += ' ';
            append_float(out, v);
        }
    }
    void operator()(const LowpassEffect& e) { numbers({e.cutoff}); }
    void operator()(const HighpassEffect& e) { numbers({e.cutoff}); }
    void operator()(const BoundLowpassEffect& e) { bound(e.param, e.at0, e.at1); }
    void operator()(const BoundHighpassEffect& e) { bound(e.param, e.at0, e.at1); }
    void operator()(const EchoEffect& e) { numbers({e.delay, e.feedback, e.mix}); }
    void operator()(const TremoloEffect& e) { numbers({e.rate, e.depth}); }
    void operator()(const BitcrusherEffect& e) { numbers({e.bits}); }
    void operator()(const CompressorEffect& e) {
        numbers({e.threshold, e.ratio, e.attack, e.release});
    }
    void operator()(const EqEffect& e) { numbers({e.low_db, e.high_db, e.low_freq, e.high_freq}); }
    void operator()(const DelaySyncEffect& e) { numbers({e.beats, e.feedback, e.mix}); }
    void operator()(const ReverbEffect& e) { numbers({e.room_size, e.decay, e.mix, e.predelay}); }
    void operator()(const ReverbPresetEffect& e) {
        out += ' ';
        out += e.preset;
    }

    void bound(const std::string& param, float at0, float at1) {
        out += " param ";
        out += param;
        numbers({at0, at1});
    }
};

void append_directives(std::string& out, const Layer& layer) {
    std::string line;
    // Starts the next directive of the line.
    const auto directive = [&](std::string_view key) {
        // The space goes before a key and not after a value, so the line never ends in a blank:
        // volume 0.5 and mute give "@volume 0.5 @mute true".
        if (!line.empty()) line += ' ';
        line += key;
    };
    const auto number = [&](float value) {
        line += ' ';
        append_float(line, value);
    };
    const auto word = [&](std::string_view text) {
        line += ' ';
        line += text;
    };
    // A fixed volume of 1 is the default and is omitted. A binding is written even at scale 1,
    // where just the scale is dropped.
    if (const float* volume = std::get_if<float>(&layer.volume)) {
        if (*volume != 1.0f) {
            directive("@volume");
            number(*volume);
        }
    } else {
        const auto& binding = std::get<VolumeBinding>(layer.volume);
        directive("@volume param");
        word(binding.param);
        if (binding.scale != 1.0f) number(binding.scale);
    }
    if (layer.cutoff) {
        directive("@cutoff param");
        word(layer.cutoff->param);
        number(layer.cutoff->at0);
        number(layer.cutoff->at1);
    }
    if (const float* pan = std::get_if<float>(&layer.pan)) {
        if (*pan != 0.0f) {
            directive("@pan");
            number(*pan);
        }
    } else {
        const auto& binding = std::get<PanBinding>(layer.pan);
        directive("@pan param");
        word(binding.param);
        number(binding.at0);
        number(binding.at1);
    }
    if (layer.mute) directive("@mute true");
    if (layer.solo) directive("@solo true");
    if (layer.loop) {
        directive("@loop");
        number(layer.loop->length);
        if (layer.loop->skip != 0.0f) {
            word("skip");
            number(layer.loop->skip);
        }
    }
    if (layer.tuning) {
        directive("@tuning");
        word(*layer.tuning);
    }
    if (layer.scale) {
        directive("@scale");
        word(*layer.scale);
    }
    if (layer.root != 440.0f) {
        directive("@root");
        number(layer.root);
    }
    // Effects keep their stored order, each under its own `@effect` key.
    for (const Effect& effect : layer.effects) {
        directive("@effect");
        word(effect_type_name(effect));
        std::visit(EffectWriter{line}, effect);
    }
    if (!line.empty()) {
        out += line;
        out += '\n';
    }
}

void append_groove(std::string& out, const Layer& layer) {
    if (layer.swing) {
        out += "swing ";
        append_float(out, layer.swing->amount);
        if (layer.swing->grid != 0.5f) {
            out += ' ';
            append_float(out, layer.swing->grid);
        }
        out += '\n';
    }
    if (layer.humanize) {
        out += "humanize ";
        append_float(out, layer.humanize->time);
        // The volume amount has no keyword but the seed has one, so the seed can follow the time
        // directly: time 0.5, volume 0 and seed 7 give "humanize 0.5 seed 7".
        if (layer.humanize->volume != 0.0f) {
            out += ' ';
            append_float(out, layer.humanize->volume);
        }
        if (layer.humanize->seed != 0) {
            out += " seed ";
            append_uint(out, layer.humanize->seed);
        }
        out += '\n';
    }
}

// Shared by motif and subtrack placements. The caller leaves its line open; this adds the options,
// ends the line, and puts the overrides and the trim on lines of their own below it, indented by
// two spaces.
template <class Placement>
void append_placement_options(std::string& out, const Placement& placed) {
    if (placed.transpose != 0.0f) {
        out += " transpose ";
        append_float(out, placed.transpose);
    }
    if (placed.tuning) {
        out += " tuning ";
        out += *placed.tuning;
    }
    if (placed.snap) {
        out += " snap ";
        out += *placed.snap;
    }
    out += '\n';
    for (const NoteOverride& change : placed.overrides) {
        out += "  ";
        append_override(out, change);
        out += '\n';
    }
    if (placed.trim) {
        out += "  trim ";
        append_uint(out, placed.trim->from);
        out += ' ';
        append_uint(out, placed.trim->count);
        out += '\n';
    }
}

}  // namespace

void write_layer(std::string& out, const Layer& layer) {
    append_directives(out, layer);
    append_groove(out, layer);

    const auto earlier = [](const Note& a, const Note& b) {
        return float_total_before(a.start, b.start);
    };
    if (std::is_sorted(layer.notes.begin(), layer.notes.end(), earlier)) {
        // As the reader leaves them.
        for (const Note& note : layer.notes) write_note(out, note, true);
    } else {
        // Sorting indices leaves the const layer as it is and copies no notes. Starts of 4, 0 and
        // 4 give the order 1, 0, 2: the stable sort keeps notes with the same start in their
        // stored order.
        std::vector<std::size_t> order(layer.notes.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return earlier(layer.notes[a], layer.notes[b]);
        });
        for (const std::size_t i : order) write_note(out, layer.notes[i], true);
    }

    // Placements go out in stored order; unlike the notes they are not sorted by start.
    for (const MotifInstance& placed : layer.motifs) {
        out += "motif ";
        out += placed.motif;
        out += ' ';
        append_float(out, placed.start);
        out += ' ';
        out += placed.sound;
        append_placement_options(out, placed);
    }
    for (const SubtrackInstance& placed : layer.subtracks) {
        out += "subtrack ";
        out += placed.layer;
        out += ' ';
        append_float(out, placed.start);
        append_placement_options(out, placed);
    }
}

}  // namespace velorin
