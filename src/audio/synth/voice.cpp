/*
 * Renders a sound as mono samples at 44100 Hz, one block at a time. ramped and sustained store the
 * sound and its points, and prepare turns them into sample counts, coefficients and harmonic
 * states; the tables are attached afterwards, before the first pull. fill finds where the voice
 * ends, cuts the request into blocks and hands each to render_block, which combines envelope,
 * pitch, harmonics, noise and filter. The stages share the position n_, and phases, noise and
 * filter states carry over from block to block, so samples can only be produced in order.
 */
#include "audio/synth/voice.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/synth/fast_math.hpp"

// The block loops are built twice, for the processors of the last ten years
// (eight lanes and table reads by gather) and for any x86-64; the choice is
// made once when the program loads. Neither contracts multiply-adds, so both
// compute the same samples. Sanitizer builds keep one: the choosing code runs
// before a sanitizer's runtime is ready and would crash there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define VELORIN_BLOCK_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define VELORIN_BLOCK_LOOPS
#endif

namespace velorin {
namespace {

constexpr double rate = 44100.0;
constexpr double inverse_rate = 1.0 / 44100.0;
// A held voice never stops with a click, even without decay or release.
constexpr std::uint64_t min_release_fade = 662;

// Stops at the largest count where a plain sum would wrap and put the end of a very long note
// before its start. The test subtracts, so it cannot overflow itself.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// One-pole coefficient for a cutoff in Hz.
float one_pole(double cutoff) {
    // A cutoff of 0 or below gives 0, which freezes the stage; 1000 Hz gives about 0.133, and
    // higher cutoffs approach 1.
    return static_cast<float>(1.0 -
                              std::exp(-2.0 * std::numbers::pi * std::max(cutoff, 0.0) / rate));
}

// Cascading k one-pole stages lowers the -3 dB point; scaling each stage's
// cutoff by 1/sqrt(2^(1/k) - 1) puts it back at the requested frequency.
float cascade_correction(std::uint32_t stages) {
    // Two stages give a factor of about 1.554 and four about 2.299; a single stage needs no
    // correction.
    if (stages < 2) return 1.0f;
    return static_cast<float>(1.0 / std::sqrt(std::exp2(1.0 / stages) - 1.0));
}

// Order 0 still gives one stage, and orders above 4 count as 4.
std::uint32_t stage_count(std::uint32_t order) {
    return std::clamp<std::uint32_t>(order, 1, 4);
}

// A sample's place in its block as a double, through a 32-bit integer so
// that the loops converting it vectorise.
double index(std::size_t i) {
    return static_cast<double>(static_cast<std::int32_t>(i));
}

// How hard a held key is struck: the keys give no velocity, so a firm touch.
constexpr float held_velocity = 0.8f;

// Per-sample factor of a fall of `db` decibels per second.
float fall_per_sample(double db) {
    // The factor is applied once per sample: 60 dB per second gives about 0.999843, which
    // multiplies up to 0.001 after 44100 samples.
    return static_cast<float>(std::pow(10.0, -db / 20.0 * inverse_rate));
}

// Flooring wraps negative values upwards too, so -0.25 becomes 0.75. The subtraction is done in
// double so that a large time keeps its fraction.
float wrap_unit(double x) {
    return static_cast<float>(x - std::floor(x));
}

}  // namespace

namespace {

std::uint64_t saturating_count(double samples) {
    // Written as a negated test so that NaN gives 0 along with zero and negative lengths. Both
    // bounds are checked before the cast, because converting an out-of-range double to an integer
    // is undefined.
    if (!(samples > 0.0)) return 0;
    if (samples >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(samples);
}

}  // namespace

std::uint64_t seconds_to_samples(double seconds) {
    return saturating_count(seconds * rate);
}

std::uint64_t stage_samples(float seconds) {
    // The product is rounded as a float before it is widened. 0.7f then gives 30870 samples;
    // widened first it would be 30869.9995 and truncate to 30869.
    return saturating_count(static_cast<double>(seconds * 44100.0f));
}

Voice Voice::ramped(Sound sound, std::vector<WavePoint> pitch_points,
                    std::vector<WavePoint> volume_points, std::chrono::nanoseconds duration) {
    Voice v;
    const auto ns = duration.count();
    // Whole seconds and the remainder are converted apart, since a long duration in nanoseconds
    // has more digits than a double holds. 1.5 s becomes 1 + 0.5 and so 66150 samples.
    const auto whole = ns / 1'000'000'000;
    const auto part = ns % 1'000'000'000;
    v.length_ = seconds_to_samples(static_cast<double>(whole) + static_cast<double>(part) / 1e9);
    v.pitch_points_ = std::move(pitch_points);
    v.volume_points_ = std::move(volume_points);
    v.sound_ = std::move(sound);
    // Reads the length, the points and the sound, so it has to follow the assignments above.
    v.prepare();
    return v;
}

std::pair<Voice, VoiceHandle> Voice::sustained(Sound sound, float frequency) {
    Voice v;
    // Set before prepare, because prepare_strike recognises a held voice by this length and not by
    // held_.
    v.length_ = held;
    v.pitch_points_ = {WavePoint{0.0f, frequency, kEase}};
    v.volume_points_ = {WavePoint{0.0f, 1.0f, kEase}};
    v.sound_ = std::move(sound);
    v.prepare();
    v.held_ = true;
    // decay_ and release_ are known only after prepare. A decay of 4410 samples without a release
    // fades over 4410; with neither, the fade is 662 samples, about 15 ms.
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
    // Stage lengths are kept in samples so that they compare directly with n_; a stage of length 0
    // is skipped.
    attack_ = stage_samples(sound_.attack.duration);
    decay_ = stage_samples(sound_.decay.duration);
    release_ = stage_samples(sound_.release.duration);
    sweep_ = stage_samples(sound_.filter.env.duration);

    harmonics_.clear();
    harmonics_.reserve(sound_.harmonics.size());
    // The states keep the order of the sound's harmonics, because harmonics_block uses one index
    // for state and table. They are copies, so prepare_strike can scale the amplitudes without
    // touching the sound.
    for (const Harmonic& h : sound_.harmonics) {
        harmonics_.push_back(HarmonicState{h.ratio, h.amplitude, h.duty, 0.0});
    }

    // With no seed of its own a sound starts from a fixed one, so its noise is the same in each
    // render.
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
    // Only the stage count and its correction are fixed here. The coefficient depends on the
    // sweep, so filter_block sets it when the cutoff changes.
    tone_.stages = stage_count(sound_.filter_order);
    filter_correction_ = cascade_correction(tone_.stages);
    prepare_strike();
}

// Prepares the decay of a struck string. The fast and slow falls common to the note go into
// strike_, and each partial gets its own start phase, fall and amplitude in harmonics_, which must
// already be filled. An inactive strike leaves the harmonics as they are.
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
    // At 1 the power below leaves a partial's amplitude unchanged; the floor keeps the base above
    // 0 for a silent or negative volume line.
    velocity = std::clamp(velocity, 0.01f, 1.0f);

    strike_.on = true;
    strike_.fast_share = std::clamp(strike.fast_share, 0.0f, 1.0f);
    // The time is a time constant: after that many seconds the steps multiply to 1/e, about 0.37.
    // For 0 or less the default step stays, which avoids the division.
    if (strike.fast_time > 0.0f)
        strike_.fast_step =
            static_cast<float>(std::exp(-inverse_rate / static_cast<double>(strike.fast_time)));
    // The slow fall scales with pitch. With 6 dB per second and a slow_pitch of 1, a note at 880
    // Hz falls by 12 dB per second.
    const double slow_db = static_cast<double>(strike.slow_db) *
                           std::pow(f0 / 440.0, static_cast<double>(strike.slow_pitch));
    strike_.slow_step = fall_per_sample(slow_db);
    // The partials start spread over the period instead of all at once, so a
    // chord's strike does not pile every partial into one peak.
    double spread = 0.0;
    for (HarmonicState& h : harmonics_) {
        h.cycles = spread;
        // The start phases run 0, 0.618, 0.236, 0.854 and so on. The step is taken before the
        // cutoff test, so a silenced partial still uses up its place.
        spread = wrap_unit(spread + 0.6180339887);
        const double partial = f0 * static_cast<double>(h.ratio);
        if (strike.top_hz > 0.0f && partial > static_cast<double>(strike.top_hz)) {
            // Silenced and not removed, because erasing it would shift the later harmonics away
            // from their tables.
            h.amplitude = 0.0f;
            continue;
        }
        // Partials fall faster the further they lie above the fundamental. At 440 Hz a ratio of 3
        // lies 0.88 kHz above, so a partial_db of 10 adds 8.8 dB per second; the fundamental
        // itself adds nothing.
        const double above_khz = std::max(partial - f0, 0.0) / 1000.0;
        h.fall = fall_per_sample(static_cast<double>(strike.partial_db) * above_khz);
        // A soft strike dulls the tone: velocity 0.5, velocity_tone 1 and ratio 3 give 0.5
        // squared, so a quarter of the amplitude. Ratios up to 1 keep theirs.
        h.amplitude *= static_cast<float>(std::pow(
            static_cast<double>(velocity), static_cast<double>(strike.velocity_tone) *
                                               std::max(static_cast<double>(h.ratio) - 1.0, 0.0)));
    }
}

// Consumes the voice and returns it, so calls can be chained. Table k belongs to harmonic k, and a
// harmonic without a table is silent unless it is a swept pulse.
Voice Voice::with_tables(WavetableList tables) && {
    tables_ = std::move(tables);
    return std::move(*this);
}

// Without its table vibrato is off, while a tremolo with depth falls back to a constant reduction
// in render_block.
Voice Voice::with_lfo_tables(LfoTables tables) && {
    lfo_ = std::move(tables);
    return std::move(*this);
}

float Voice::envelope() const {
    return level(n_);
}

// Gives for one sample what envelope_block gives for a whole block, by the same formulas, so a
// change to one has to be made in the other.
float Voice::level(std::uint64_t n) const {
    // Between the attack and the decay (or while held) the level is the sustain.
    if (n >= attack_) {
        // n < length_ is tested first because length_ - n would wrap past the end of the note.
        if (held_ ? !releasing_ : n < length_ && decay_ <= length_ - n) return sound_.sustain;
    }
    const double nd = static_cast<double>(n);
    float a = 1.0f;
    if (n < attack_)
        a = fast::shape(sound_.attack.curve, static_cast<float>(nd / static_cast<double>(attack_)));

    float d = 1.0f;
    if (held_) {
        if (releasing_) {
            // The divisor is kept at 1 or more so that a fade of 0 cannot divide by zero.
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
            // Counts samples since the decay began. With length 40000 and decay 10000, sample
            // 35000 gives 5000 and a shape input of 0.5. A decay longer than the note starts part
            // way down: length 1000 and decay 4000 give an input of 0.25 at sample 0.
            const double x = nd - (len - d_len);
            if (x > 0.0)
                g = fast::shape(sound_.decay.curve,
                                static_cast<float>(std::max(1.0 - x / d_len, 0.0)));
        }
        float q = 1.0f;
        // The release runs after the note's length and multiplies what the decay has left.
        if (n >= length_ && release_ > 0) {
            const double x = std::max(1.0 - (nd - len) / static_cast<double>(release_), 0.0);
            q = fast::shape(sound_.release.curve, static_cast<float>(x));
        }
        d = g * q;
    }
    // A fall that is not a number is ignored and the attack alone sets the level.
    if (std::isnan(d)) return a * sound_.sustain;
    // The lower of the two ramps counts, not their product: where a short note's attack at 0.6
    // meets a decay at 0.5 the level is 0.5 and not 0.3.
    return std::min(a, d) * sound_.sustain;
}

std::optional<float> Voice::next() {
    float sample = 0.0f;
    if (fill(std::span(&sample, 1)) == 0) return std::nullopt;
    return sample;
}

// Returns how many samples were written. Fewer than asked means the voice has ended, and the rest
// of the output is left untouched.
std::size_t Voice::fill(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Worked out anew for each block, because a release turns an open end into a fixed one.
        std::uint64_t end = 0;
        if (held_) {
            // A release is seen at the start of a block, never inside one.
            if (!releasing_ && handle_ && handle_->released()) {
                releasing_ = true;
                release_start_ = n_;
            }
            end = releasing_ ? saturating_add(release_start_, release_fade_) : held;
        } else {
            end = saturating_add(length_, release_);
        }
        if (n_ >= end) break;
        // At least 1, since n_ is below the end and there is room left; envelope_block relies on
        // that. The upper limit is the size of the stack arrays in render_block and its helpers.
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>({out.size() - done, block, end - n_}));
        render_block(out.data() + done, count);
        done += count;
    }
    return done;
}

std::vector<float> Voice::render() {
    std::vector<float> out;
    // A held voice has no length to render to, so it gives an empty result.
    if (held_) return out;
    const std::uint64_t total = total_samples();
    // Rendering goes on from n_, so samples already pulled are not repeated.
    const std::uint64_t left = total > n_ ? total - n_ : 0;
    // Reserve what a sane note needs; absurd lengths grow as they render.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(left, std::uint64_t{1} << 28)));
    std::array<float, block> chunk;
    while (const std::size_t got = fill(chunk))
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    return out;
}

VELORIN_BLOCK_LOOPS void Voice::envelope_block(float* out, std::size_t count) const {
    const std::uint64_t n0 = n_;
    // The block's final sample; a count of 0 would make this wrap.
    const std::uint64_t last = n0 + count - 1;
    const float sustain = sound_.sustain;
    // Between the attack and the decay (or while held) the level is the sustain.
    const bool steady =
        n0 >= attack_ && (held_ ? !releasing_ : last < length_ && decay_ <= length_ - last);
    if (steady) {
        std::fill(out, out + count, sustain);
        return;
    }
    std::array<float, block> a;
    std::array<float, block> d;
    std::array<float, block> t;
    a.fill(1.0f);
    d.fill(1.0f);
    const double base = static_cast<double>(n0);
    if (n0 < attack_) {
        // Only the part of the block inside the attack is shaped; the rest of a keeps its 1. With
        // an attack of 100 samples and a block from 64, that is at most 36 samples.
        const auto m = static_cast<std::size_t>(std::min<std::uint64_t>(count, attack_ - n0));
        const double stage = static_cast<double>(attack_);
        for (std::size_t i = 0; i < m; ++i) t[i] = static_cast<float>((base + index(i)) / stage);
        fast::shape_block(sound_.attack.curve, t.data(), a.data(), m);
    }
    if (held_) {
        if (releasing_) {
            const double fade = static_cast<double>(std::max<std::uint64_t>(release_fade_, 1));
            const double from = static_cast<double>(release_start_);
            for (std::size_t i = 0; i < count; ++i) {
                const double x = 1.0 - ((base + index(i)) - from) / fade;
                t[i] = static_cast<float>(std::max(x, 0.0));
            }
            const Curve curve =
                sound_.release.duration > 0.0f ? sound_.release.curve : sound_.decay.curve;
            fast::shape_block(curve, t.data(), d.data(), count);
        }
    } else {
        const double len = static_cast<double>(length_);
        // The decay ends the note: it starts decay_ samples before the end
        // (at the first sample when it is longer than the note); its first
        // sample is the shape at 1.
        const std::uint64_t decay_from = decay_ >= length_ ? 0 : length_ - decay_;
        // Shapes only the samples from the decay's start on. With length 1000, decay 200 and a
        // block from 768, the first 32 samples keep their 1.
        if (decay_ > 0 && last >= decay_from) {
            const std::size_t from =
                n0 >= decay_from ? 0 : static_cast<std::size_t>(decay_from - n0);
            const double stage = static_cast<double>(decay_);
            const double begin = len - stage;
            for (std::size_t i = from; i < count; ++i) {
                const double x = (base + index(i)) - begin;
                t[i] = x > 0.0 ? static_cast<float>(std::max(1.0 - x / stage, 0.0)) : 1.0f;
            }
            fast::shape_block(sound_.decay.curve, t.data() + from, d.data() + from, count - from);
        }
        if (release_ > 0 && last >= length_) {
            const std::size_t from = n0 >= length_ ? 0 : static_cast<std::size_t>(length_ - n0);
            const double stage = static_cast<double>(release_);
            for (std::size_t i = from; i < count; ++i) {
                const double x = 1.0 - ((base + index(i)) - len) / stage;
                t[i] = static_cast<float>(std::max(x, 0.0));
            }
            std::array<float, block> q;
            fast::shape_block(sound_.release.curve, t.data() + from, q.data() + from, count - from);
            // Before this index q is uninitialised, so the product starts where the release does.
            for (std::size_t i = from; i < count; ++i) d[i] *= q[i];
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (std::isnan(d[i]) ? a[i] : std::min(a[i], d[i])) * sustain;
}

// Writes the phase step in cycles per sample for a ratio of 1, so 441 Hz gives 0.01. A true result
// means the pitch holds for the whole block and only advance[0] is written; the caller must not
// read further.
bool Voice::advance_block(double* advance, std::size_t count) {
    const bool vibrato = sound_.vibrato.depth > 0.0f && lfo_.vibrato;
    const Arpeggio& arp = sound_.arpeggio;
    const bool arpeggio = !arp.offsets.empty() && arp.rate > 0.0f;
    const bool slide = sound_.slide.time > 0.0f;
    // The handle is read once per block, so a live pitch change arrives at the next block's start.
    const float pitch = held_ ? handle_->pitch() : 1.0f;
    const auto finish = [](float frequency) {
        const double a = static_cast<double>(frequency) * inverse_rate;
        // A broken pitch point must not poison the phase for the rest of the note.
        return std::isfinite(a) ? a : 0.0;
    };
    if (pitch_points_.size() <= 1 && !vibrato && !arpeggio && !slide) {
        float frequency = pitch_reader_.at(pitch_points_, 0.0f);
        if (held_) frequency *= pitch;
        advance[0] = finish(frequency);
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t n = n_ + i;
        // Time is taken from the sample number and not summed up, so LFOs and arpeggio do not
        // drift and block sizes do not affect them.
        const double t = static_cast<double>(n) * inverse_rate;
        // The position in the note passes 1 during the release, as n_ runs on beyond length_.
        const float p = static_cast<float>(static_cast<double>(n) * inverse_length_);
        float frequency = pitch_reader_.at(pitch_points_, p);
        if (held_) frequency *= pitch;
        float offset = 0.0f;
        // The slide starts at its full amount and reaches 0 at its time: -12 over 0.1 s begins an
        // octave low and is at -6 after 0.05 s.
        if (slide) {
            offset +=
                sound_.slide.amount *
                static_cast<float>(std::max(1.0 - t / static_cast<double>(sound_.slide.time), 0.0));
        }
        if (vibrato) {
            offset += sound_.vibrato.depth *
                      table_lookup(*lfo_.vibrato,
                                   wrap_unit(t * static_cast<double>(sound_.vibrato.rate)));
        }
        if (arpeggio) {
            // The step number wraps around the list. At rate 10 with offsets 0, 4, 7 the time 0.25
            // s is step 2 and adds 7; 0.35 s is step 3 and adds 0 again.
            const double step = std::floor(static_cast<double>(arp.rate) * t);
            const auto size = static_cast<double>(arp.offsets.size());
            const double index = step - std::floor(step / size) * size;
            offset +=
                arp.offsets[std::min(static_cast<std::size_t>(index), arp.offsets.size() - 1)];
        }
        // Slide, vibrato and arpeggio add up in semitones, so a sum of 12 doubles the frequency.
        if (offset != 0.0f) frequency *= fast::exp2(offset / 12.0f);
        advance[i] = finish(frequency);
    }
    return false;
}

VELORIN_BLOCK_LOOPS void Voice::harmonics_block(const double* advance, bool constant, float* sum,
                                                std::size_t count) {
    std::fill(sum, sum + count, 0.0f);
    // Without tables the count is 0 and table harmonics add nothing.
    const std::size_t table_count = tables_ ? tables_->size() : 0;
    const std::uint32_t steps = sound_.steps;
    const bool sweep_duty = sound_.duty_sweep != 0.0f;
    const bool struck = strike_.on;
    std::array<float, block> cycles;
    for (std::size_t k = 0; k < harmonics_.size(); ++k) {
        HarmonicState& h = harmonics_[k];
        const auto ratio = static_cast<double>(h.ratio);
        double c = h.cycles;
        const double step = constant ? ratio * advance[0] : 0.0;
        const double reach = c + static_cast<double>(count) * step;
        // Truncating to int equals flooring only for phases that are not negative, and the limit
        // keeps them within an int's range. A phase of 0.9 with step 0.05 reaches 1.05 at i = 3
        // and reads 0.05.
        if (constant && step >= 0.0 && reach < 1e9) {
            // Each phase from the block's start, so the loop has no carried
            // dependency: the same phases to far below a float's resolution.
            for (std::size_t i = 0; i < count; ++i) {
                const double x = c + index(i) * step;
                cycles[i] = static_cast<float>(x - static_cast<double>(static_cast<int>(x)));
            }
            h.cycles = reach - std::floor(reach);
        } else {
            // A moving pitch has to be summed sample by sample. The floor also brings a phase that
            // runs backwards into range again.
            for (std::size_t i = 0; i < count; ++i) {
                cycles[i] = static_cast<float>(c);
                c += constant ? step : ratio * advance[i];
                if (c >= 1.0 || c < 0.0) c -= std::floor(c);
            }
            h.cycles = c;
        }
        // Quantises the phase, not the amplitude: with 4 steps a phase of 0.30 becomes 0.25, so
        // each cycle reads only four places of the table.
        if (steps > 0) {
            const auto levels = static_cast<float>(steps);
            for (std::size_t i = 0; i < count; ++i)
                cycles[i] = std::floor(cycles[i] * levels) / levels;
        }
        // A moving duty is compared with the phase directly, since a pulse table from
        // resolve_waves has its duty fixed.
        const bool pulse = sweep_duty && h.duty > 0.0f;
        if (pulse) {
            for (std::size_t i = 0; i < count; ++i) {
                const float p = static_cast<float>(static_cast<double>(n_ + i) * inverse_length_);
                // Held at 1 during the release, so the duty stays where the sweep ended. A duty of
                // 0.5 with a sweep of -0.25 is 0.375 halfway.
                const float progress = length_ > 0 ? std::min(p, 1.0f) : 0.0f;
                const float duty = std::clamp(h.duty + sound_.duty_sweep * progress, 0.0f, 1.0f);
                sum[i] += cycles[i] < duty ? h.amplitude : -h.amplitude;
            }
        } else if (k < table_count && !struck) {
            add_table_reads((*tables_)[k], h.amplitude, cycles.data(), sum, count);
        }
        if (struck) {
            // A struck string's partial falls on its own; one that has died
            // away stays silent instead of turning denormal.
            std::array<float, block> gains;
            // The gain carries over between blocks; each sample takes it before it falls, so the
            // first one sounds at the starting gain.
            float gain = h.gain;
            for (std::size_t i = 0; i < count; ++i) {
                gains[i] = gain;
                gain = gain > 1e-9f ? gain * h.fall : 0.0f;
            }
            h.gain = gain;
            if (!pulse && k < table_count)
                add_scaled_table_reads((*tables_)[k], h.amplitude, gains.data(), cycles.data(), sum,
                                       count);
        }
    }
    if (struck) {
        // Applied after the harmonics are summed, because each call to next moves the strike on by
        // one sample and partials must share that step.
        for (std::size_t i = 0; i < count; ++i) sum[i] *= strike_.next();
    }
}

void Voice::noise_block(float* out, std::size_t count) {
    std::uint32_t state = noise_state_;
    for (std::size_t i = 0; i < count; ++i) {
        // The unsigned product wraps at 32 bits by design of the generator. The upper 16 bits
        // become a value from -1 to just under 1.
        state = state * 1103515245u + 12345u;
        out[i] = static_cast<float>(state >> 16) / 32768.0f - 1.0f;
    }
    noise_state_ = state;
    if (noise_highpass_on_) {
        float low = highpass_state_;
        for (std::size_t i = 0; i < count; ++i) {
            // The one-pole stage follows the low part of the noise, and subtracting it leaves the
            // high part.
            low += (out[i] - low) * highpass_coefficient_;
            out[i] -= low;
        }
        highpass_state_ = low;
    }
    noise_lowpass_.run_block(out, count);
}

void Voice::filter_block(float* samples, std::size_t count) {
    std::size_t i = 0;
    // While the sweep moves the cutoff the coefficient follows it sample by sample.
    for (; i < count && n_ + i < sweep_; ++i) {
        const float u =
            1.0f -
            std::min(static_cast<float>(static_cast<double>(n_ + i) / static_cast<double>(sweep_)),
                     1.0f);
        const float cutoff = filter_base_ + filter_sweep_ * fast::shape(sound_.filter.env.curve, u);
        // The coefficient takes an exponential, so it is worked out again only when the cutoff has
        // moved.
        if (cutoff != filter_last_cutoff_) {
            filter_last_cutoff_ = cutoff;
            tone_.coefficient = one_pole(static_cast<double>(cutoff * filter_correction_));
        }
        samples[i] = tone_.run(samples[i]);
    }
    if (i == count) return;
    // Past the sweep the cutoff stays at the curve's value for 0, so one coefficient serves the
    // rest of the block.
    const float cutoff = filter_base_ + filter_sweep_ * fast::shape(sound_.filter.env.curve, 0.0f);
    if (cutoff != filter_last_cutoff_) {
        filter_last_cutoff_ = cutoff;
        tone_.coefficient = one_pole(static_cast<double>(cutoff * filter_correction_));
    }
    tone_.run_block(samples + i, count - i);
}

// Distortion works on the bare mix, before envelope and volume, so its character does not change
// as the note fades. The helpers count from n_ as the start of the block.
void Voice::render_block(float* out, std::size_t count) {
    std::array<float, block> level;
    std::array<double, block> advance;
    std::array<float, block> mix;
    envelope_block(level.data(), count);
    const bool constant = advance_block(advance.data(), count);
    harmonics_block(advance.data(), constant, mix.data(), count);

    if (sound_.noise > 0.0f) {
        std::array<float, block> noise;
        noise_block(noise.data(), count);
        const float amount = sound_.noise;
        for (std::size_t i = 0; i < count; ++i) mix[i] = noise[i] * amount + mix[i];
    } else {
        // What a voice without noise adds: nothing, unless the amount is not a number.
        const float none = 0.0f * sound_.noise;
        for (std::size_t i = 0; i < count; ++i) mix[i] = none + mix[i];
    }
    if (sound_.distortion > 0.0f) {
        const float drive = sound_.distortion + 1.0f;
        for (std::size_t i = 0; i < count; ++i) mix[i] = fast::tanh(mix[i] * drive);
    }
    if (sound_.tremolo.depth > 0.0f) {
        const float depth = sound_.tremolo.depth;
        const auto rate = static_cast<double>(sound_.tremolo.rate);
        for (std::size_t i = 0; i < count; ++i) {
            // Stands in for a missing tremolo table: a depth of 0.4 then lowers the level steadily
            // to 0.8 of itself.
            float b = 0.5f;
            if (lfo_.tremolo) {
                const double t = static_cast<double>(n_ + i) * inverse_rate;
                b = 0.5f + 0.5f * table_lookup(*lfo_.tremolo, wrap_unit(t * rate));
            }
            level[i] = (1.0f - depth * b) * level[i];
        }
    }
    const float volume = sound_.volume;
    for (std::size_t i = 0; i < count; ++i) out[i] = level[i] * mix[i] * volume;
    if (held_) {
        const float gain = handle_->gain();
        for (std::size_t i = 0; i < count; ++i) out[i] *= gain;
    }
    if (volume_points_.size() <= 1) {
        // Each voice is halved here and in the branch below; Tone::make doubles its volume to make
        // up for it.
        const float scale = volume_reader_.at(volume_points_, 0.0f) * 0.5f;
        for (std::size_t i = 0; i < count; ++i) out[i] *= scale;
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const float p = static_cast<float>(static_cast<double>(n_ + i) * inverse_length_);
            out[i] *= volume_reader_.at(volume_points_, p) * 0.5f;
        }
    }
    // Runs last, on the enveloped samples, and still needs the old n_ to place the sweep.
    if (filter_base_ > 0.0f) filter_block(out, count);
    // Moving the position any earlier would shift the stages above against each other.
    n_ += count;
}

std::uint64_t Voice::total_samples() const {
    return held_ ? held : saturating_add(length_, release_);
}

std::optional<std::chrono::nanoseconds> Voice::total_duration() const {
    if (held_) return std::nullopt;
    const double seconds = static_cast<double>(total_samples()) / rate;
    const double ns = seconds * 1e9;
    // The limit lies just below the largest 64-bit count, about 9.22e18, so the rounding below
    // cannot go out of range.
    if (ns >= 9.2e18) return std::chrono::nanoseconds::max();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ns)));
}

}  // namespace velorin
