#include "song/track/format/effect_reader.hpp"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

namespace velorin::track {

namespace {

template <class T>
using Result = std::expected<T, Message>;

// Reads the numbers of one effect in order: required ones fail with
// "effect '{type}' missing {label}" when absent, optional ones keep their
// default.
class Values {
 public:
  Values(std::string_view type, Words& words) : type_(type), words_(words) {}

  Result<float> required(std::string_view label) {
    if (words_.done()) return std::unexpected(fmt::format("effect '{}' missing {}", type_, label));
    return parse_number(words_.next(), label);
  }
  Result<float> optional(std::string_view label, float fallback) {
    if (words_.done()) return fallback;
    return parse_number(words_.next(), label);
  }
  Result<void> end() {
    if (words_.done()) return {};
    return std::unexpected(fmt::format("unexpected effect '{}' token '{}'", type_, words_.next()));
  }

 private:
  std::string_view type_;
  Words& words_;
};

#define VELORIN_TRY(target, expression)                        \
  do {                                                         \
    auto velorin_value = (expression);                         \
    if (!velorin_value) return std::unexpected(velorin_value.error()); \
    target = *velorin_value;                                   \
  } while (false)

template <class Plain, class Bound>
Result<Effect> read_filter(std::string_view type, Words& words) {
  Values values(type, words);
  if (words.peek() == "param") {
    words.next();
    const std::string_view name = words.next();
    if (name.empty()) return std::unexpected(fmt::format("effect '{} param' needs a parameter name", type));
    Bound bound{std::string(name), 0.0f, 0.0f};
    VELORIN_TRY(bound.at0, values.required("max cutoff"));
    VELORIN_TRY(bound.at1, values.required("min cutoff"));
    if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
    return Effect{std::move(bound)};
  }
  Plain plain;
  VELORIN_TRY(plain.cutoff, values.required("cutoff"));
  if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
  return Effect{plain};
}

}  // namespace

std::expected<Effect, Message> read_effect(std::string_view value) {
  Words words(value);
  const std::string_view type = words.next();
  if (type.empty()) return std::unexpected(Message("effect needs a type"));
  Values values(type, words);
  auto finish = [&](Effect effect) -> Result<Effect> {
    if (auto ok = values.end(); !ok) return std::unexpected(ok.error());
    return effect;
  };
  if (type == "lowpass") return read_filter<LowpassEffect, BoundLowpassEffect>(type, words);
  if (type == "highpass") return read_filter<HighpassEffect, BoundHighpassEffect>(type, words);
  if (type == "echo") {
    EchoEffect echo;
    VELORIN_TRY(echo.delay, values.required("delay"));
    VELORIN_TRY(echo.feedback, values.required("feedback"));
    VELORIN_TRY(echo.mix, values.required("mix"));
    return finish(echo);
  }
  if (type == "tremolo") {
    TremoloEffect tremolo;
    VELORIN_TRY(tremolo.rate, values.required("rate"));
    VELORIN_TRY(tremolo.depth, values.required("depth"));
    return finish(tremolo);
  }
  if (type == "bitcrusher") {
    BitcrusherEffect crusher;
    VELORIN_TRY(crusher.bits, values.required("bits"));
    return finish(crusher);
  }
  if (type == "compressor") {
    CompressorEffect compressor;
    VELORIN_TRY(compressor.threshold, values.required("threshold"));
    VELORIN_TRY(compressor.ratio, values.required("ratio"));
    VELORIN_TRY(compressor.attack, values.optional("compressor attack", 0.005f));
    VELORIN_TRY(compressor.release, values.optional("compressor release", 0.1f));
    compressor.threshold = std::min(compressor.threshold, 1.0f);
    return finish(compressor);
  }
  if (type == "eq") {
    EqEffect eq;
    VELORIN_TRY(eq.low_db, values.required("low_db"));
    VELORIN_TRY(eq.high_db, values.required("high_db"));
    VELORIN_TRY(eq.low_freq, values.optional("eq low_freq", 300.0f));
    VELORIN_TRY(eq.high_freq, values.optional("eq high_freq", 3000.0f));
    // Below 1 Hz (and NaN) the bands make no sense; 1 Hz is the floor.
    eq.low_freq = eq.low_freq >= 1.0f ? eq.low_freq : 1.0f;
    eq.high_freq = eq.high_freq >= 1.0f ? eq.high_freq : 1.0f;
    return finish(eq);
  }
  if (type == "delay_sync") {
    DelaySyncEffect delay;
    VELORIN_TRY(delay.beats, values.required("beats"));
    VELORIN_TRY(delay.feedback, values.required("feedback"));
    VELORIN_TRY(delay.mix, values.required("mix"));
    if (!(delay.beats > 0.0f)) delay.beats = 0.0f;
    return finish(delay);
  }
  if (type == "reverb") {
    // A single word that is not a number names a preset of the Reverb section.
    const std::string_view first = words.peek();
    if (!first.empty() && !parse_number(first, "room_size")) {
      Words rest = words;
      rest.next();
      if (rest.done()) return Effect{ReverbPresetEffect{std::string(first)}};
    }
    ReverbEffect reverb;
    VELORIN_TRY(reverb.room_size, values.required("room_size"));
    VELORIN_TRY(reverb.decay, values.required("decay"));
    VELORIN_TRY(reverb.mix, values.required("mix"));
    VELORIN_TRY(reverb.predelay, values.optional("reverb predelay", 0.01f));
    // A predelay cannot reach back before the sound; as for presets, below 0 is 0.
    if (!(reverb.predelay >= 0.0f)) reverb.predelay = 0.0f;
    reverb.room_size = std::min(reverb.room_size, 1.0f);
    reverb.mix = std::min(reverb.mix, 1.0f);
    return finish(reverb);
  }
  return std::unexpected(fmt::format("unknown effect '{}'", type));
}

#undef VELORIN_TRY

}  // namespace velorin::track
