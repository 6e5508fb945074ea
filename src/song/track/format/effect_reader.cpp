/*
 * Turns the text of one effect into an Effect value: the first word picks the type and the words
 * after it fill that type's fields by position. Values walks those words, and its check turns an
 * unusable number into an error that quotes the word as written. The first error ends the reading
 * and is returned. Some values out of range are refused, others are pulled to the nearest usable
 * one, and words left over after the last field are an error.
 */
#include "song/track/format/effect_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velorin::track {

namespace {

template <class T>
using Result = std::expected<T, Message>;

// Reads the numbers of one effect in order: required ones fail with
// "effect '{type}' missing {label}" when absent, optional ones keep their
// default. `check` refuses a value outside what the effect can use, with
// "{type} {label} {token} must ..." (the written token, shortened).
class Values {
  public:
    // Holds a reference to the caller's Words, so each number read here also moves the caller's
    // position. The type word must already have been taken.
    Values(std::string_view type, Words& words) : type_(type), words_(words) {}

    Result<float> required(std::string_view label) {
        if (words_.done())
            return std::unexpected(fmt::format("effect '{}' missing {}", type_, label));
        // Kept so that check can quote the word as it was written.
        last_ = words_.next();
        return parse_number(last_, label);
    }
    // Optional values are still positional: a later one can only be given when the earlier ones
    // are.
    Result<float> optional(std::string_view label, float fallback) {
        if (words_.done()) return fallback;
        last_ = words_.next();
        return parse_number(last_, label);
    }
    // Call this after the last field. It refuses surplus words, as in "bitcrusher 8 4", and names
    // the first of them.
    Result<void> end() {
        if (words_.done()) return {};
        return std::unexpected(
            fmt::format("unexpected effect '{}' token '{}'", type_, excerpt(words_.next())));
    }
    // The value just read, when `fits` holds for it; else "{what} {token} {rule}".
    Result<float> check(Result<float> value, bool (*fits)(float), std::string_view what,
                        std::string_view rule) {
        // A failed read passes through with its own error. When an optional value fell back to its
        // default, last_ still holds an earlier word, so defaults have to satisfy fits themselves.
        if (!value || fits(*value)) return value;
        return std::unexpected(fmt::format("{} {} {}", what, excerpt(last_), rule));
    }

  private:
    std::string_view type_;
    Words& words_;
    std::string_view last_;
};

// What the processors can use. NaN fits none of them.
bool at_least_zero(float v) {
    return v >= 0.0f;
}
bool not_nan(float v) {
    return !std::isnan(v);
}
bool within_unit(float v) {
    return v >= 0.0f && v <= 1.0f;
}
bool ratio_fits(float v) {
    return v >= 1.0f;
}
// Both limits are allowed, and the error text in the eq branch is built from the same constant.
bool gain_fits(float v) {
    return v >= -max_eq_db && v <= max_eq_db;
}

// These texts end the message that check builds, as in "echo delay -1 must be zero or a positive
// number of seconds".
constexpr std::string_view zero_or_more_hz = "must be zero or a positive frequency in Hz";
constexpr std::string_view zero_or_more_seconds = "must be zero or a positive number of seconds";
constexpr std::string_view a_number = "must be a number";

// Evaluates the expression once, then either stores its value in target or returns its error from
// the enclosing function. It therefore only works in functions that return a std::expected with a
// matching error type.
#define VELORIN_READ_INTO(target, expression)                              \
    do {                                                                   \
        auto velorin_value = (expression);                                 \
        if (!velorin_value) return std::unexpected(velorin_value.error()); \
        target = *velorin_value;                                           \
    } while (false)

// Reads both forms of a filter: "lowpass 800" fills Plain, while "lowpass param wind 2000 200"
// fills Bound with the name wind, at0 = 2000 and at1 = 200. The maximum comes first in the text.
template <class Plain, class Bound>
Result<Effect> read_filter(std::string_view type, Words& words) {
    // A second reader over the same words. The caller returns this function's result directly, so
    // the check for leftover words has to happen in here.
    Values values(type, words);
    // Only peeks, because in the plain form this word is the cutoff and must still be there to
    // read.
    if (words.peek() == "param") {
        words.next();
        const std::string_view name = words.next();
        if (name.empty())
            return std::unexpected(fmt::format("effect '{} param' needs a parameter name", type));
        // The name is copied into a string, so the effect doesn't depend on the text it was read
        // from.
        Bound bound{std::string(name), 0.0f, 0.0f};
        const std::string what = fmt::format("{} param", type);
        // The joined label is a temporary that check sees as a view. It lives until the whole
        // expression is done, and by then any message has been built.
        VELORIN_READ_INTO(bound.at0, values.check(values.required("max cutoff"), at_least_zero,
                                                  what + " max cutoff", zero_or_more_hz));
        VELORIN_READ_INTO(bound.at1, values.check(values.required("min cutoff"), at_least_zero,
                                                  what + " min cutoff", zero_or_more_hz));
        if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
        return Effect{std::move(bound)};
    }
    Plain plain;
    VELORIN_READ_INTO(plain.cutoff, values.check(values.required("cutoff"), at_least_zero,
                                                 fmt::format("{} cutoff", type), zero_or_more_hz));
    if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
    return Effect{plain};
}

}  // namespace

[[nodiscard]] std::expected<Effect, Message> read_effect(std::string_view value) {
    Words words(value);
    const std::string_view type = words.next();
    if (type.empty()) return std::unexpected(Message("effect needs a type"));
    Values values(type, words);
    // Runs after the fields are read, so a missing or unusable value is reported before a surplus
    // word.
    auto finish = [&](Effect effect) -> Result<Effect> {
        if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
        return effect;
    };
    if (type == "lowpass") return read_filter<LowpassEffect, BoundLowpassEffect>(type, words);
    if (type == "highpass") return read_filter<HighpassEffect, BoundHighpassEffect>(type, words);
    if (type == "echo") {
        EchoEffect echo;
        VELORIN_READ_INTO(echo.delay, values.check(values.required("delay"), at_least_zero,
                                                   "echo delay", zero_or_more_seconds));
        VELORIN_READ_INTO(echo.feedback, values.check(values.required("feedback"), not_nan,
                                                      "echo feedback", a_number));
        VELORIN_READ_INTO(echo.mix,
                          values.check(values.required("mix"), not_nan, "echo mix", a_number));
        return finish(echo);
    }
    if (type == "tremolo") {
        TremoloEffect tremolo;
        VELORIN_READ_INTO(tremolo.rate,
                          values.check(values.required("rate"), not_nan, "tremolo rate", a_number));
        VELORIN_READ_INTO(tremolo.depth, values.check(values.required("depth"), not_nan,
                                                      "tremolo depth", a_number));
        return finish(tremolo);
    }
    if (type == "bitcrusher") {
        BitcrusherEffect crusher;
        VELORIN_READ_INTO(crusher.bits, values.check(values.required("bits"), not_nan,
                                                     "bitcrusher bits", a_number));
        return finish(crusher);
    }
    if (type == "compressor") {
        CompressorEffect compressor;
        VELORIN_READ_INTO(compressor.threshold,
                          values.check(values.required("threshold"), at_least_zero,
                                       "compressor threshold", "must be zero or more"));
        // Below 1 the compressor would raise loud parts instead (0 divides by zero).
        VELORIN_READ_INTO(compressor.ratio, values.check(values.required("ratio"), ratio_fits,
                                                         "compressor ratio", "must be 1 or more"));
        // "compressor 0.5 4 0.01" sets the attack to 0.01 s and leaves the release at 0.1 s.
        VELORIN_READ_INTO(compressor.attack,
                          values.check(values.optional("compressor attack", 0.005f), at_least_zero,
                                       "compressor attack", zero_or_more_seconds));
        VELORIN_READ_INTO(compressor.release,
                          values.check(values.optional("compressor release", 0.1f), at_least_zero,
                                       "compressor release", zero_or_more_seconds));
        // A threshold above 1 is lowered to 1 instead of being refused.
        compressor.threshold = std::min(compressor.threshold, 1.0f);
        return finish(compressor);
    }
    if (type == "eq") {
        EqEffect eq;
        // Needs to be a named string, since check takes the rule as a view and both gains share
        // it.
        const std::string gain_rule = fmt::format("must lie within -{0:g} to {0:g} dB", max_eq_db);
        VELORIN_READ_INTO(
            eq.low_db, values.check(values.required("low_db"), gain_fits, "eq low_db", gain_rule));
        VELORIN_READ_INTO(eq.high_db, values.check(values.required("high_db"), gain_fits,
                                                   "eq high_db", gain_rule));
        VELORIN_READ_INTO(eq.low_freq, values.optional("eq low_freq", 300.0f));
        VELORIN_READ_INTO(eq.high_freq, values.optional("eq high_freq", 3000.0f));
        // Below 1 Hz (and NaN) the bands make no sense; 1 Hz is the floor.
        eq.low_freq = eq.low_freq >= 1.0f ? eq.low_freq : 1.0f;
        // The comparison is written so that NaN fails it and becomes 1; std::max(eq.high_freq,
        // 1.0f) would let NaN through.
        eq.high_freq = eq.high_freq >= 1.0f ? eq.high_freq : 1.0f;
        return finish(eq);
    }
    if (type == "delay_sync") {
        DelaySyncEffect delay;
        VELORIN_READ_INTO(delay.beats, values.required("beats"));
        VELORIN_READ_INTO(delay.feedback, values.check(values.required("feedback"), not_nan,
                                                       "delay_sync feedback", a_number));
        VELORIN_READ_INTO(
            delay.mix, values.check(values.required("mix"), not_nan, "delay_sync mix", a_number));
        // A negative or NaN beat count becomes 0 instead of an error, which is why beats is read
        // without check.
        if (!(delay.beats > 0.0f)) delay.beats = 0.0f;
        return finish(delay);
    }
    if (type == "reverb") {
        // A single word that is not a number names a preset of the Reverb section.
        const std::string_view first = words.peek();
        if (!first.empty() && !parse_number(first, "room_size")) {
            // Looks ahead on a copy, so words keeps its position when this turns out not to be a
            // preset. "reverb hall" is a preset, but "reverb hall 0.5 0.3" goes on to the numeric
            // form and fails on room_size.
            Words rest = words;
            rest.next();
            // The name is stored without being looked up, so a preset that doesn't exist isn't
            // noticed here.
            if (rest.done()) return Effect{ReverbPresetEffect{std::string(first)}};
        }
        ReverbEffect reverb;
        VELORIN_READ_INTO(reverb.room_size,
                          values.check(values.required("room_size"), at_least_zero,
                                       "reverb room_size", "must be zero or more"));
        // Above 1 the feedback network grows instead of dying away.
        VELORIN_READ_INTO(reverb.decay, values.check(values.required("decay"), within_unit,
                                                     "reverb decay", "must be within 0..1"));
        VELORIN_READ_INTO(reverb.mix, values.check(values.required("mix"), at_least_zero,
                                                   "reverb mix", "must be zero or more"));
        VELORIN_READ_INTO(reverb.predelay, values.optional("reverb predelay", 0.01f));
        // A predelay cannot reach back before the sound; as for presets, below 0 is 0.
        if (!(reverb.predelay >= 0.0f)) reverb.predelay = 0.0f;
        // Room size and mix above 1 are lowered to 1, so a mix of 2 acts as 1, whereas a decay
        // above 1 was already refused.
        reverb.room_size = std::min(reverb.room_size, 1.0f);
        reverb.mix = std::min(reverb.mix, 1.0f);
        return finish(reverb);
    }
    // Type names have to match exactly, including case, so "Echo" ends up here.
    return std::unexpected(fmt::format("unknown effect '{}'", excerpt(type)));
}

#undef VELORIN_READ_INTO

}  // namespace velorin::track
