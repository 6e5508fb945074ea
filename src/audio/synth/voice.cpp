#include "audio/synth/voice.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/synth/fast_math.hpp"

namespace velorin {
namespace {

constexpr double rate = 44100.0;
constexpr double inverse_rate = 1.0 / 44100.0;
// A held voice never stops with a click, even without decay or release.
constexpr std::uint64_t min_release_fade = 662;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// One-pole coefficient for a cutoff in Hz.
float one_pole(double cutoff) {
    return static_cast<float>(1.0 -
                              std::exp(-2.0 * std::numbers::pi * std::max(cutoff, 0.0) / rate));
}

// Cascading k one-pole stages lowers the -3 dB point; scaling each stage's
// cutoff by 1/sqrt(2^(1/k) - 1) puts it back at the requested frequency.
float cascade_correction(std::uint32_t stages) {
    if (stages < 2) return 1.0f;
    return static_cast<float>(1.0 / std::sqrt(std::exp2(1.0 / stages) - 1.0));
}

std::uint32_t stage_count(std::uint32_t order) {
    return std::clamp<std::uint32_t>(order, 1, 4);
}

// How hard a held key is struck: the keys give no velocity, so a firm touch.
constexpr float held_velocity = 0.8f;

// Per-sample factor of a fall of `db` decibels per second.
float fall_per_sample(double db) {
    return static_cast<float>(std::pow(10.0, -db / 20.0 * inverse_rate));
}

float wrap_unit(double x) {
    return static_cast<float>(x - std::floor(x));
}

}  // namespace

namespace {

std::uint64_t saturating_count(double samples) {
    if (!(samples > 0.0)) return 0;
    if (samples >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(samples);
}

}  // namespace

std::uint64_t seconds_to_samples(double seconds) {
    return saturating_count(seconds * rate);
}

std::uint64_t stage_samples(float seconds) {
    return saturating_count(static_cast<double>(seconds * 44100.0f));
}

Voice Voice::ramped(Sound sound, std::vector<WavePoint> pitch_points,
                    std::vector<WavePoint> volume_points, std::chrono::nanoseconds duration) {
    Voice v;
    const auto ns = duration.count();
    const auto whole = ns / 1'000'000'000;
    const auto part = ns % 1'000'000'000;
    v.length_ = seconds_to_samples(static_cast<double>(whole) + static_cast<double>(part) / 1e9);
    v.pitch_points_ = std::move(pitch_points);
    v.volume_points_ = std::move(volume_points);
    v.sound_ = std::move(sound);
    v.prepare();
    return v;
}

std::pair<Voice, VoiceHandle> Voice::sustained(Sound sound, float frequency) {
    Voice v;
    v.length_ = held;
    v.pitch_points_ = {WavePoint{0.0f, frequency, kEase}};
    v.volume_points_ = {WavePoint{0.0f, 1.0f, kEase}};
    v.sound_ = std::move(sound);
    v.prepare();
    v.held_ = true;
    v.release_fade_ = std::max({v.decay_, v.release_, min_release_fade});
    VoiceHandle handle;
    v.handle_ = handle;
    return {std::move(v), handle};
}

void Voice::prepare() {
    // Builds the shared lookup tables on the constructing thread, never on the
    // audio thread that later pulls a held voice.
    (void)fast::tables();
    // The note position n/N is 0 throughout a zero-length note.
    inverse_length_ = length_ == 0 ? 0.0 : 1.0 / static_cast<double>(length_);
    attack_ = stage_samples(sound_.attack.duration);
    decay_ = stage_samples(sound_.decay.duration);
    release_ = stage_samples(sound_.release.duration);
    sweep_ = stage_samples(sound_.filter.env.duration);

    harmonics_.clear();
    harmonics_.reserve(sound_.harmonics.size());
    for (const Harmonic& h : sound_.harmonics) {
        harmonics_.push_back(HarmonicState{h.ratio, h.amplitude, h.duty, 0.0});
    }

    noise_state_ = sound_.noise_seed.value_or(0x12345678u);
    noise_highpass_on_ = sound_.noise_highpass > 0.0f;
    if (noise_highpass_on_) highpass_coefficient_ = one_pole(sound_.noise_highpass);
    if (sound_.noise_filter.cutoff > 0.0f) {
        const std::uint32_t k = stage_count(sound_.noise_filter.order);
        noise_lowpass_.stages = k;
        noise_lowpass_.coefficient =
            one_pole(static_cast<double>(sound_.noise_filter.cutoff * cascade_correction(k)));
    }
    noise_filtered_ = noise_highpass_on_ || noise_lowpass_.stages > 0;

    filter_base_ = sound_.filter.cutoff;
    filter_sweep_ = sound_.filter.env_amount;
    tone_.stages = stage_count(sound_.filter_order);
    filter_correction_ = cascade_correction(tone_.stages);
    prepare_strike();
}

void Voice::prepare_strike() {
    const Strike& strike = sound_.strike;
    strike_ = StrikeStages{};
    if (!strike.active()) return;
    // The note's own pitch and strength: its first frequency and its loudest
    // volume point (a held key has neither, so it sounds a firm touch).
    const double f0 =
        pitch_points_.empty() ? 440.0 : std::max(static_cast<double>(pitch_points_.front().y), 1.0);
    float velocity = held_velocity;
    if (length_ != held && !volume_points_.empty()) {
        velocity = 0.0f;
        for (const WavePoint& point : volume_points_) velocity = std::max(velocity, point.y);
    }
    velocity = std::clamp(velocity, 0.01f, 1.0f);

    strike_.on = true;
    strike_.fast_share = std::clamp(strike.fast_share, 0.0f, 1.0f);
    if (strike.fast_time > 0.0f)
        strike_.fast_step =
            static_cast<float>(std::exp(-inverse_rate / static_cast<double>(strike.fast_time)));
    const double slow_db = static_cast<double>(strike.slow_db) *
                           std::pow(f0 / 440.0, static_cast<double>(strike.slow_pitch));
    strike_.slow_step = fall_per_sample(slow_db);
    // The partials start spread over the period instead of all at once, so a
    // chord's strike does not pile every partial into one peak.
    double spread = 0.0;
    for (HarmonicState& h : harmonics_) {
        h.cycles = spread;
        spread = wrap_unit(spread + 0.6180339887);
        const double partial = f0 * static_cast<double>(h.ratio);
        if (strike.top_hz > 0.0f && partial > static_cast<double>(strike.top_hz)) {
            h.amplitude = 0.0f;
            continue;
        }
        const double above_khz = std::max(partial - f0, 0.0) / 1000.0;
        h.fall = fall_per_sample(static_cast<double>(strike.partial_db) * above_khz);
        h.amplitude *= static_cast<float>(std::pow(
            static_cast<double>(velocity), static_cast<double>(strike.velocity_tone) *
                                               std::max(static_cast<double>(h.ratio) - 1.0, 0.0)));
    }
}

Voice Voice::with_tables(WavetableList tables) && {
    tables_ = std::move(tables);
    return std::move(*this);
}

Voice Voice::with_lfo_tables(LfoTables tables) && {
    lfo_ = std::move(tables);
    return std::move(*this);
}

float Voice::envelope() const {
    return level(n_);
}

float Voice::level(std::uint64_t n) const {
    // Between the attack and the decay (or while held) the level is the sustain.
    if (n >= attack_) {
        if (held_ ? !releasing_ : n < length_ && decay_ <= length_ - n) return sound_.sustain;
    }
    const double nd = static_cast<double>(n);
    float a = 1.0f;
    if (n < attack_)
        a = fast::shape(sound_.attack.curve, static_cast<float>(nd / static_cast<double>(attack_)));

    float d = 1.0f;
    if (held_) {
        if (releasing_) {
            const double fade = static_cast<double>(std::max<std::uint64_t>(release_fade_, 1));
            const double x = std::max(1.0 - static_cast<double>(n - release_start_) / fade, 0.0);
            const Curve curve =
                sound_.release.duration > 0.0f ? sound_.release.curve : sound_.decay.curve;
            d = fast::shape(curve, static_cast<float>(x));
        }
    } else {
        const double len = static_cast<double>(length_);
        float g = 1.0f;
        if (decay_ > 0) {
            const double d_len = static_cast<double>(decay_);
            const double x = nd - (len - d_len);
            if (x > 0.0)
                g = fast::shape(sound_.decay.curve,
                                static_cast<float>(std::max(1.0 - x / d_len, 0.0)));
        }
        float q = 1.0f;
        if (n >= length_ && release_ > 0) {
            const double x = std::max(1.0 - (nd - len) / static_cast<double>(release_), 0.0);
            q = fast::shape(sound_.release.curve, static_cast<float>(x));
        }
        d = g * q;
    }
    if (std::isnan(d)) return a * sound_.sustain;
    return std::min(a, d) * sound_.sustain;
}

std::optional<float> Voice::next() {
    if (held_) {
        if (releasing_) {
            if (n_ - release_start_ >= release_fade_) return std::nullopt;
        } else if (handle_ && handle_->released()) {
            releasing_ = true;
            release_start_ = n_;
            if (release_fade_ == 0) return std::nullopt;
        }
    } else if (n_ >= saturating_add(length_, release_)) {
        return std::nullopt;
    }
    return sample();
}

float Voice::sample() {
    const std::uint64_t n = n_;
    const double t = static_cast<double>(n) * inverse_rate;
    const float p = static_cast<float>(static_cast<double>(n) * inverse_length_);

    const float e = level(n);

    float tremolo = 1.0f;
    if (sound_.tremolo.depth > 0.0f) {
        float b = 0.5f;
        if (lfo_.tremolo) {
            b = 0.5f + 0.5f * table_lookup(*lfo_.tremolo,
                                           wrap_unit(t * static_cast<double>(sound_.tremolo.rate)));
        }
        tremolo = 1.0f - sound_.tremolo.depth * b;
    }

    float noise = 0.0f;
    if (sound_.noise > 0.0f) {
        noise_state_ = noise_state_ * 1103515245u + 12345u;
        float x = static_cast<float>(noise_state_ >> 16) / 32768.0f - 1.0f;
        if (noise_filtered_) {
            if (noise_highpass_on_) {
                highpass_state_ += (x - highpass_state_) * highpass_coefficient_;
                x -= highpass_state_;
            }
            x = noise_lowpass_.run(x);
        }
        noise = x;
    }

    const bool sweep_duty = sound_.duty_sweep != 0.0f;
    const float duty_progress = sweep_duty && length_ > 0 ? std::min(p, 1.0f) : 0.0f;

    // The frequency of this sample advances each harmonic after it is read.
    float frequency = pitch_reader_.at(pitch_points_, p);
    if (held_) frequency *= handle_->pitch();
    float offset = 0.0f;
    if (sound_.slide.time > 0.0f) {
        offset += sound_.slide.amount * static_cast<float>(std::max(
                                            1.0 - t / static_cast<double>(sound_.slide.time), 0.0));
    }
    if (sound_.vibrato.depth > 0.0f && lfo_.vibrato) {
        offset +=
            sound_.vibrato.depth *
            table_lookup(*lfo_.vibrato, wrap_unit(t * static_cast<double>(sound_.vibrato.rate)));
    }
    const Arpeggio& arp = sound_.arpeggio;
    if (!arp.offsets.empty() && arp.rate > 0.0f) {
        const double step = std::floor(static_cast<double>(arp.rate) * t);
        const auto count = static_cast<double>(arp.offsets.size());
        const double index = step - std::floor(step / count) * count;
        offset += arp.offsets[std::min(static_cast<std::size_t>(index), arp.offsets.size() - 1)];
    }
    if (offset != 0.0f) frequency *= fast::exp2(offset / 12.0f);

    double advance = static_cast<double>(frequency) * inverse_rate;
    // A broken pitch point must not poison the phase for the rest of the note.
    if (!std::isfinite(advance)) advance = 0.0;

    float sum = 0.0f;
    const std::size_t table_count = tables_ ? tables_->size() : 0;
    const std::uint32_t steps = sound_.steps;
    for (std::size_t k = 0; k < harmonics_.size(); ++k) {
        HarmonicState& h = harmonics_[k];
        float cycles = static_cast<float>(h.cycles);
        double next_cycles = h.cycles + static_cast<double>(h.ratio) * advance;
        if (next_cycles >= 1.0 || next_cycles < 0.0) next_cycles -= std::floor(next_cycles);
        h.cycles = next_cycles;
        if (steps > 0) {
            cycles = std::floor(cycles * static_cast<float>(steps)) / static_cast<float>(steps);
        }
        if (sweep_duty && h.duty > 0.0f) {
            const float duty = std::clamp(h.duty + sound_.duty_sweep * duty_progress, 0.0f, 1.0f);
            sum += cycles < duty ? h.amplitude : -h.amplitude;
        } else if (k < table_count) {
            sum += h.amplitude * h.gain * table_lookup((*tables_)[k], cycles);
        }
        // Partials that have died away stay silent instead of turning denormal.
        h.gain = h.gain > 1e-9f ? h.gain * h.fall : 0.0f;
    }
    if (strike_.on) sum *= strike_.next();

    float mix = noise * sound_.noise + sum;
    if (sound_.distortion > 0.0f) mix = fast::tanh(mix * (sound_.distortion + 1.0f));

    float y = tremolo * e * mix * sound_.volume;
    if (held_) y *= handle_->gain();
    y *= volume_reader_.at(volume_points_, p) * 0.5f;

    if (filter_base_ > 0.0f) {
        const float u = sweep_ == 0
                            ? 0.0f
                            : 1.0f - std::min(static_cast<float>(static_cast<double>(n) /
                                                                 static_cast<double>(sweep_)),
                                              1.0f);
        const float cutoff = filter_base_ + filter_sweep_ * fast::shape(sound_.filter.env.curve, u);
        // The exponential is only recomputed while the sweep moves the cutoff.
        if (cutoff != filter_last_cutoff_) {
            filter_last_cutoff_ = cutoff;
            tone_.coefficient = one_pole(static_cast<double>(cutoff * filter_correction_));
        }
        y = tone_.run(y);
    }

    ++n_;
    return y;
}

std::size_t Voice::fill(std::span<float> out) {
    std::size_t i = 0;
    for (; i < out.size(); ++i) {
        const std::optional<float> s = next();
        if (!s) break;
        out[i] = *s;
    }
    return i;
}

std::vector<float> Voice::render() {
    std::vector<float> out;
    if (held_) return out;
    const std::uint64_t total = total_samples();
    const std::uint64_t left = total > n_ ? total - n_ : 0;
    // Reserve what a sane note needs; absurd lengths grow as they render.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(left, std::uint64_t{1} << 28)));
    while (const std::optional<float> s = next()) out.push_back(*s);
    return out;
}

std::uint64_t Voice::total_samples() const {
    return held_ ? held : saturating_add(length_, release_);
}

std::optional<std::chrono::nanoseconds> Voice::total_duration() const {
    if (held_) return std::nullopt;
    const double seconds = static_cast<double>(total_samples()) / rate;
    const double ns = seconds * 1e9;
    if (ns >= 9.2e18) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ns)));
}

}  // namespace velorin
