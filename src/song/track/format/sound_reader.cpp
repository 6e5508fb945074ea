// Reading one `## name` block of the `Sounds` section.
#include <fmt/format.h>

#include <array>
#include <cmath>

#include "document/text.hpp"
#include "io/propagate.hpp"
#include "song/model/sound.hpp"
#include "song/track/format/codecs.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/format/values.hpp"

namespace velorin {

namespace {

using track::Message;
using track::Words;

template <class T>
using Result = std::expected<T, Message>;

// Directives that may be written without '@'. The list has to match the keys handled by
// `read_directive`: a key missing here would work as "@key", but its bare line would go to
// `read_harmonic` and be taken for a waveform name. The array size is spelled out and has to grow
// with the list.
constexpr std::array<std::string_view, 22> kBareDirectives{
    "voice",      "steps",        "noise",        "decay",         "slide",      "detune",
    "volume",     "attack",       "sample",       "filter",        "sustain",    "release",
    "vibrato",    "tremolo",      "arpeggio",     "distortion",    "vol-jitter", "noise-seed",
    "duty_sweep", "filter-order", "noise-filter", "noise-highpass"};

bool is_bare_directive(std::string_view word) {
    for (std::string_view known : kBareDirectives) {
        if (known == word) return true;
    }
    return false;
}

// Counts leading white space in bytes, not in columns, so a tab does not line up with the spaces
// it may look like. `leading_space_length` returns 0 at the first other character, which ends the
// loop.
std::size_t indentation(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t n = leading_space_length(line.substr(i));
        if (n == 0) break;
        i += n;
    }
    return i;
}

Result<void> expect_end(Words& words, std::string_view what) {
    if (words.done()) return {};
    return std::unexpected(
        fmt::format("unexpected {} token '{}'", what, track::excerpt(words.next())));
}

// Reads one number into `target`.
Result<void> number_into(float& target, std::string_view token, std::string_view label) {
    // On failure `target` keeps its value, since the macro returns before the assignment.
    VELORIN_TRY(value, track::parse_number(token, label));
    target = *value;
    return {};
}

// Reads "<name>[@<ratio>] <weight> [duty <width>]" or "wave[@<ratio>] <name> <weight> [duty
// <width>]". For example, "tri@2 0.5" becomes a triangle with ratio 2 and amplitude 0.5.
Result<void> read_harmonic(Sound& sound, std::string_view line) {
    Words words(line);
    const std::string_view head = words.next();
    if (head.empty()) return std::unexpected(Message("empty harmonic line"));
    Harmonic harmonic;
    const auto at = head.find('@');
    // Without an '@', `at` is `npos` and `substr` gives the whole word. The name cannot be empty,
    // because `parse` sends lines that begin with '@' to `read_directive`.
    const std::string_view name = head.substr(0, at);
    const bool has_ratio = at != std::string_view::npos;
    if (has_ratio) {
        VELORIN_TRY(ratio, track::parse_number(head.substr(at + 1), "multiplier"));
        harmonic.ratio = *ratio;
    }
    std::string_view amplitude_token;
    // This form takes the waveform name literally, without the short names below. It is also how a
    // harmonic can use a waveform whose name is a bare directive: "wave noise 0.5" reaches this
    // branch, while "noise 0.5" sets the noise level.
    if (name == "wave") {
        const std::string_view wave = words.next();
        amplitude_token = words.next();
        if (wave.empty() || amplitude_token.empty()) {
            return std::unexpected(Message("wave needs <name> <weight>"));
        }
        harmonic.waveform = std::string(wave);
        VELORIN_TRY(weight, track::parse_number(amplitude_token, "wave weight"));
        harmonic.amplitude = *weight;
    } else {
        if (name == "square") {
            harmonic.waveform = "soft_square";
        } else if (name == "tri") {
            // The full name is stored, so later code such as `rename_sound_references` sees
            // "triangle" and not the short form.
            harmonic.waveform = "triangle";
        } else if (!has_ratio && name == "sub") {
            // The three names from here on bring their own ratio, so they count only when none is
            // written: "sub 0.3" is a triangle at ratio 0.5, but "sub@3 0.3" falls through to the
            // last branch and names a waveform "sub" at ratio 3.
            harmonic.waveform = "triangle";
            harmonic.ratio = 0.5f;
        } else if (!has_ratio && name == "fifth") {
            harmonic.waveform = "sine";
            harmonic.ratio = 1.5f;
        } else if (!has_ratio && name == "octave") {
            harmonic.waveform = "sine";
            harmonic.ratio = 2.0f;
        } else {
            harmonic.waveform = std::string(name);
        }
        amplitude_token = words.next();
        if (amplitude_token.empty()) {
            return std::unexpected(fmt::format("missing weight for '{}'", track::excerpt(head)));
        }
        VELORIN_TRY(weight, track::parse_number(amplitude_token, "weight"));
        harmonic.amplitude = *weight;
    }
    while (!words.done()) {
        const std::string_view word = words.next();
        if (word != "duty") {
            return std::unexpected(fmt::format(
                "unexpected harmonic token '{}' (only 'duty <width>')", track::excerpt(word)));
        }
        auto duty = track::parse_number(words.next(), "duty");
        // Both limits are allowed. The negated range test also refuses NaN, and a missing width
        // gets the same message as a bad one.
        if (!duty || !(*duty >= 0.0f && *duty <= 1.0f)) {
            return std::unexpected(Message("duty must be within 0..1"));
        }
        harmonic.duty = *duty;
    }
    // Added only after the whole line has been read, so harmonics keep the order of their lines.
    sound.harmonics.push_back(std::move(harmonic));
    return {};
}

Result<void> read_voice(Sound& sound, std::string_view value) {
    Words words(value);
    const std::string_view preset = words.next();
    if (preset.empty()) return std::unexpected(Message("voice needs a preset name"));
    SoundVoice voice;
    voice.preset = std::string(preset);
    while (!words.done()) {
        const std::string_view word = words.next();
        // Stays empty for words that are not one-number parameters, which leaves them to the
        // blend, ensemble and error branches.
        std::optional<VoiceParameter> kind;
        if (word == "formant-shift") kind = VoiceParameter::FormantShift;
        if (word == "tilt") kind = VoiceParameter::Tilt;
        if (word == "breathiness") kind = VoiceParameter::Breathiness;
        if (word == "vibrato") kind = VoiceParameter::Vibrato;
        if (kind) {
            VoiceOverride change{*kind, 0.0f};
            if (auto ok = number_into(change.value, words.next(), word); !ok) return ok;
            // Overrides are appended in the order written, and a repeated parameter gives two
            // entries; a repeated blend or ensemble replaces the earlier one.
            voice.overrides.push_back(change);
        } else if (word == "blend") {
            const std::string_view other = words.next();
            if (other.empty()) return std::unexpected(Message("voice 'blend' needs a preset name"));
            VoiceBlend blend{std::string(other), 0.0f};
            if (auto ok = number_into(blend.weight, words.next(), "blend weight"); !ok) return ok;
            voice.blend = std::move(blend);
        } else if (word == "ensemble") {
            const std::string_view count = words.next();
            if (count.empty())
                return std::unexpected(Message("voice 'ensemble' needs a singer count"));
            const auto n = track::parse_whole(count, UINT32_MAX);
            if (!n)
                return std::unexpected(
                    fmt::format("invalid ensemble count '{}'", track::excerpt(count)));
            // The cast loses nothing, because `parse_whole` was given `UINT32_MAX` as its limit.
            voice.ensemble = static_cast<std::uint32_t>(*n);
        } else {
            return std::unexpected(
                fmt::format("unknown voice parameter '{}'", track::excerpt(word)));
        }
    }
    sound.voice = std::move(voice);
    return {};
}

// A recording of more channels than this is no music file.
constexpr std::uint64_t kMaxSampleChannel = 64;

// Reads the source, then an optional "@<low>..<high>", then for files an optional "channel <n>",
// in exactly that order. For example, `"kick.wav" @36..51 channel 2` gives a file zone with low
// 36, high 51 and channel 2.
Result<void> read_sample_zone(Sound& sound, std::string_view value) {
    const Message needs =
        "sample needs a quoted file or a # Samples name: sample \"kick.wav\" or sample kick";
    const Message loop_moved =
        "'loop' moved off the @sample line: give the recording a '# Samples' block with "
        "'@loop <start>..<end>' and reference it by name";
    SampleZone zone;
    std::string_view rest;
    // The opening quote alone decides between a file path and the name of a `Samples` entry.
    // `is_file` records the choice, and renaming relies on it to leave paths untouched.
    if (!value.empty() && value.front() == '"') {
        const auto quoted = track::parse_quoted(value);
        if (!quoted || quoted->text.empty()) return std::unexpected(needs);
        zone.is_file = true;
        zone.name = std::string(quoted->text);
        rest = quoted->rest;
    } else {
        Words words(value);
        const std::string_view name = words.next();
        if (name.empty()) return std::unexpected(needs);
        // The word is refused as a name, so a `Samples` entry called loop cannot be referenced
        // without quotes.
        if (name == "loop") return std::unexpected(loop_moved);
        zone.name = std::string(name);
        rest = words.rest();
    }
    Words words(rest);
    // `done` has to be tested first, since `front` on an empty word is undefined behaviour.
    if (!words.done() && words.peek().front() == '@') {
        std::string_view range = words.next().substr(1);
        // The '@' may stand apart from the range: "@36..51" leaves "36..51" after `substr`, while
        // "@ 36..51" leaves nothing and takes the next word.
        if (range.empty()) range = words.next();
        if (range.empty())
            return std::unexpected(Message("sample range needs '<low>..<high>' after '@'"));
        const auto dots = range.find("..");
        if (dots == std::string_view::npos) {
            return std::unexpected(Message("sample range must be '<low>..<high>'"));
        }
        // Unlike a sample trim, the range has no open form; the text on both sides of the dots
        // goes through `parse_number`.
        VELORIN_TRY(low, track::parse_number(range.substr(0, dots), "sample range low"));
        VELORIN_TRY(high, track::parse_number(range.substr(dots + 2), "sample range high"));
        zone.low = *low;
        zone.high = *high;
    }
    // For a named entry this test fails, so "channel" ends up as an unexpected token below.
    if (zone.is_file && words.peek() == "channel") {
        words.next();
        const auto channel = track::parse_whole(words.next(), kMaxSampleChannel);
        // The limit passed to `parse_whole` bounds only the top, so zero is refused here; channels
        // are stored counting from 1.
        if (!channel || *channel == 0) {
            return std::unexpected(
                fmt::format("sample channel needs a number from 1 to {}", kMaxSampleChannel));
        }
        zone.channel = static_cast<std::uint32_t>(*channel);
    }
    if (!words.done()) {
        const std::string_view word = words.next();
        if (word == "loop") return std::unexpected(loop_moved);
        return std::unexpected(fmt::format("unexpected sample token '{}'", track::excerpt(word)));
    }
    // Each sample line adds a zone, unlike most directives, where a later line replaces the
    // earlier value.
    sound.zones.push_back(std::move(zone));
    return {};
}

Result<std::uint32_t> read_order(std::string_view token, std::string_view key) {
    if (token.empty()) return std::unexpected(fmt::format("{} needs an order of 1 to 4", key));
    const auto order = track::parse_whole(token, 4);
    // The limit of 4 is enforced by `parse_whole`, the lower bound by this test.
    if (!order || *order < 1) {
        return std::unexpected(
            fmt::format("invalid {} order '{}' (expected 1 to 4)", key, track::excerpt(token)));
    }
    return static_cast<std::uint32_t>(*order);
}

// Reads "<rate> <depth> [<shape>]". "5 0.3 tri" gives rate 5, depth 0.3 and shape "triangle";
// without a third word the shape keeps the default of `Modulation`.
Result<void> read_modulation(Modulation& target, std::string_view key, std::string_view value) {
    Words words(value);
    const std::string_view rate = words.next();
    const std::string_view depth = words.next();
    if (rate.empty() || depth.empty()) {
        return std::unexpected(fmt::format("{} needs <rate> <depth>", key));
    }
    Modulation modulation;
    if (auto ok = number_into(modulation.rate, rate, fmt::format("{} rate", key)); !ok) return ok;
    if (auto ok = number_into(modulation.depth, depth, fmt::format("{} depth", key)); !ok)
        return ok;
    if (!words.done()) {
        const std::string_view shape = words.next();
        // Accepts the same two short names as `read_harmonic`; other words are stored as written
        // and not checked here.
        modulation.shape = shape == "square" ? "soft_square"
                           : shape == "tri"  ? "triangle"
                                             : std::string(shape);
    }
    if (auto ok = expect_end(words, key); !ok) return ok;
    // Assigned last, so a line that fails leaves the earlier modulation in place.
    target = std::move(modulation);
    return {};
}

// Collects offsets until the word "rate": "0 4 7 rate 12" gives offsets 0, 4 and 7 with rate 12.
// If "rate" is missing, the loop reads every number as an offset and the check for a rate below
// reports it.
Result<void> read_arpeggio(Arpeggio& target, std::string_view value) {
    Words words(value);
    Arpeggio arpeggio;
    while (!words.done() && words.peek() != "rate") {
        float offset = 0.0f;
        if (auto ok = number_into(offset, words.next(), "arpeggio offset"); !ok) return ok;
        arpeggio.offsets.push_back(offset);
    }
    if (arpeggio.offsets.empty()) return std::unexpected(Message("arpeggio needs offsets"));
    if (words.done()) return std::unexpected(Message("arpeggio needs 'rate <steps per second>'"));
    // The loop only peeked at this word, so it still has to be taken before the value.
    words.next();  // rate
    if (words.done()) return std::unexpected(Message("arpeggio rate needs a value"));
    if (auto ok = number_into(arpeggio.rate, words.next(), "arpeggio rate"); !ok) return ok;
    if (auto ok = expect_end(words, "arpeggio"); !ok) return ok;
    target = std::move(arpeggio);
    return {};
}

Result<void> read_envelope(Envelope& target, std::string_view key, std::string_view value) {
    if (value.empty()) return std::unexpected(fmt::format("{} needs a duration", key));
    VELORIN_TRY(envelope, track::parse_envelope(value));
    // A duration of zero is valid; negative values, NaN and infinity are not. The message quotes
    // just the first word of the value.
    if (!(envelope->duration >= 0.0f) || std::isinf(envelope->duration)) {
        return std::unexpected(
            fmt::format("{} duration must be zero or a positive number of seconds, got '{}'", key,
                        track::excerpt(track::Words(value).next())));
    }
    target = *envelope;
    return {};
}

// Chooses the reader for one directive; `key` comes without its '@' and `value` is the rest of the
// line. Plain numbers pass that whole rest to `number_into` as one token, while directives with
// several values split it with `Words` and check for leftovers themselves.
Result<void> read_directive(Sound& sound, std::string_view key, std::string_view value) {
    if (key == "voice") return read_voice(sound, value);
    if (key == "steps") {
        if (value.empty()) return std::unexpected(Message("steps needs a value"));
        const auto steps = track::parse_whole(value, UINT32_MAX);
        if (!steps)
            return std::unexpected(fmt::format("invalid steps count '{}'", track::excerpt(value)));
        sound.steps = static_cast<std::uint32_t>(*steps);
        return {};
    }
    if (key == "noise") return number_into(sound.noise, value, key);
    if (key == "attack") return read_envelope(sound.attack, key, value);
    if (key == "decay") return read_envelope(sound.decay, key, value);
    if (key == "release") return read_envelope(sound.release, key, value);
    if (key == "slide") {
        Words words(value);
        Slide slide;
        if (auto ok = number_into(slide.amount, words.next(), "slide amount"); !ok) return ok;
        if (auto ok = number_into(slide.time, words.next(), "slide time"); !ok) return ok;
        if (auto ok = expect_end(words, key); !ok) return ok;
        sound.slide = slide;
        return {};
    }
    if (key == "detune") return number_into(sound.detune, value, key);
    if (key == "volume") return number_into(sound.volume, value, key);
    if (key == "sample") return read_sample_zone(sound, value);
    if (key == "filter") {
        Words words(value);
        // Only the cutoff is required; the others are filled strictly from left to right. "800 0.5
        // 0.2" sets cutoff, envelope amount and envelope time and keeps the default curve, so a
        // curve can be given only after all three numbers.
        ToneFilter filter;
        if (auto ok = number_into(filter.cutoff, words.next(), "filter cutoff"); !ok) return ok;
        if (!words.done()) {
            if (auto ok = number_into(filter.env_amount, words.next(), "filter env"); !ok)
                return ok;
        }
        if (!words.done()) {
            if (auto ok = number_into(filter.env.duration, words.next(), "filter env time"); !ok)
                return ok;
        }
        if (!words.done()) {
            VELORIN_TRY(curve, track::parse_curve(words.next()));
            filter.env.curve = *curve;
        }
        if (auto ok = expect_end(words, key); !ok) return ok;
        sound.filter = filter;
        return {};
    }
    if (key == "sustain") return number_into(sound.sustain, value, key);
    if (key == "vibrato") return read_modulation(sound.vibrato, key, value);
    if (key == "tremolo") return read_modulation(sound.tremolo, key, value);
    if (key == "arpeggio") return read_arpeggio(sound.arpeggio, value);
    if (key == "distortion") return number_into(sound.distortion, value, key);
    if (key == "vol-jitter") return number_into(sound.vol_jitter, value, key);
    if (key == "noise-seed") {
        if (value.empty()) return std::unexpected(Message("noise-seed needs a number"));
        const auto seed = track::parse_whole(value, UINT32_MAX);
        if (!seed)
            return std::unexpected(fmt::format("invalid noise seed '{}'", track::excerpt(value)));
        sound.noise_seed = static_cast<std::uint32_t>(*seed);
        return {};
    }
    if (key == "duty_sweep") return number_into(sound.duty_sweep, value, key);
    if (key == "filter-order") {
        VELORIN_TRY(order, read_order(value, key));
        sound.filter_order = *order;
        return {};
    }
    if (key == "noise-filter") {
        Words words(value);
        NoiseFilter filter;
        if (auto ok = number_into(filter.cutoff, words.next(), "noise-filter cutoff"); !ok)
            return ok;
        if (!words.done()) {
            // Without this second word the order keeps the default of `NoiseFilter`.
            VELORIN_TRY(order, read_order(words.next(), key));
            filter.order = *order;
        }
        if (auto ok = expect_end(words, key); !ok) return ok;
        sound.noise_filter = filter;
        return {};
    }
    if (key == "noise-highpass") return number_into(sound.noise_highpass, value, key);
    return std::unexpected(fmt::format("unknown sound directive '{}'", track::excerpt(key)));
}

}  // namespace

// Reads a sound line by line. The first word picks the path: the two graph forms are tested first,
// then '@' directives, then bare directives, and whatever remains is a harmonic. Because the graph
// forms are matched without '@', "@graph" reaches `read_directive` and is refused as unknown.
std::expected<Sound, ParseError> SectionCodec<Sound>::parse(const Lines& lines) {
    Sound sound;
    bool has_graph = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t number = i + 1;
        // The untrimmed line is kept because the graph branch measures its indentation.
        const std::string_view raw = lines[i];
        const std::string_view line = trim(raw);
        if (line.empty()) continue;
        Result<void> done;
        Words words(line);
        const std::string_view first = words.next();
        if (first == "graph") {
            if (has_graph)
                return std::unexpected(track::at_line(number, "a sound holds one graph"));
            if (words.done()) {
                return std::unexpected(
                    track::at_line(number, "graph needs a music-lang expression"));
            }
            has_graph = true;
            sound.graph.push_back(std::string(words.rest()));
            // Deeper-indented lines continue the expression.
            const std::size_t depth = indentation(raw);
            // Each continuation line becomes its own element of `sound.graph`. With "graph" at
            // indentation 2, following lines at 4 join it, and one at 2 or a blank line ends it.
            // Advancing `i` here keeps the outer loop from reading the same lines again as
            // harmonics.
            while (i + 1 < lines.size()) {
                const std::string_view next = lines[i + 1];
                if (is_blank(next) || indentation(next) <= depth) break;
                sound.graph.push_back(std::string(trim(next)));
                ++i;
            }
            continue;
        }
        if (first == "graph-pitch") {
            auto pitch = track::parse_number(words.rest(), "graph-pitch");
            if (!pitch) return std::unexpected(track::at_line(number, pitch.error()));
            // The negated test refuses zero, negative values and NaN at once.
            if (!(*pitch > 0.0f) || std::isinf(*pitch)) {
                return std::unexpected(
                    track::at_line(number, "graph-pitch must be a positive frequency in Hz"));
            }
            sound.graph_pitch = *pitch;
            continue;
        }
        if (line.front() == '@') {
            Words directive(line.substr(1));
            const std::string_view key = directive.next();
            done = read_directive(sound, key, directive.rest());
        } else if (is_bare_directive(first)) {
            done = read_directive(sound, first, words.rest());
        } else {
            done = read_harmonic(sound, line);
        }
        if (!done) return std::unexpected(track::at_line(number, done.error()));
    }
    // Nothing is required, so an empty block gives a default `Sound`, whereas a sample block fails
    // without its file.
    return sound;
}

}  // namespace velorin
