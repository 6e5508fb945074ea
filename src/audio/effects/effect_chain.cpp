/*
 * Builds a chain of stereo processors from a list of effects and runs audio through it one frame
 * at a time. Resolving comes first and swaps tempo-synced delays and named reverbs for plain ones;
 * the constructor then visits the effects with Builder, which turns settings into clamped
 * coefficients and silent delay lines. For each frame, process visits the processors in list order
 * with Runner, which rewrites the frame in place and advances the filter memories, ring positions
 * and gains kept in the processors. Frames must therefore be fed in playing order, and a chain
 * that has already run does not start from silence again.
 */
#include "audio/effects/effect_chain.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velorin {

namespace {

// The gap between 1 and the next float. It is the tolerance for an equaliser that changes nothing
// and the lowest level the compressor divides by.
constexpr float epsilon = 1.1920929e-7f;
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

// Every builder below takes any float, NaN and infinities included (bound
// parameters, presets and effects built in code never pass the reader), and
// makes coefficients with which a finite input gives a finite output.

// v within [lo, hi]; NaN reads as `lo`.
float clamp_to(float v, float lo, float hi) {
    // Negated because every comparison with NaN is false, so NaN takes this branch.
    if (!(v > lo)) return lo;
    return v < hi ? v : hi;
}

float clamp01(float v) {
    return clamp_to(v, 0.0f, 1.0f);
}

// NaN and negative cutoffs count as 0 Hz, an infinite one passes everything.
float one_pole_coefficient(float cutoff, float rate) {
    // Gives 0 for 0 Hz and 1 for an infinite cutoff; 1000 Hz at a rate of 44100 gives 1 -
    // exp(-0.1425), about 0.133.
    return 1.0f - std::exp(-two_pi *
                           clamp_to(cutoff, 0.0f, std::numeric_limits<float>::infinity()) / rate);
}

// sin(2*pi*x) for x in [0, 1) from a table with linear interpolation (error
// below 3e-7), so that no effect evaluates a sine per frame.
constexpr std::size_t sine_steps = 4096;
// One entry more than there are steps, so the interpolation can read the entry after the last
// step.
const std::array<float, sine_steps + 1>& sine_table() {
    static const std::array<float, sine_steps + 1> table = [] {
        std::array<float, sine_steps + 1> t{};
        for (std::size_t i = 0; i <= sine_steps; ++i) {
            t[i] = static_cast<float>(
                std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / sine_steps));
        }
        return t;
    }();
    return table;
}

float sine_of_cycles(double cycles) {
    const double scaled = cycles * static_cast<double>(sine_steps);
    // The limit keeps i + 1 inside the table even if `cycles` is exactly 1: i is then 4095, f is 1
    // and the last entry is returned.
    const auto i = std::min(static_cast<std::size_t>(scaled), sine_steps - 1);
    const auto f = static_cast<float>(scaled - static_cast<double>(i));
    const auto& table = sine_table();
    return table[i] + (table[i + 1] - table[i]) * f;
}

// A frame count for a length in frames, at least 1 and at most `limit`;
// NaN and negative lengths count as 1.
std::size_t frames_of(float frames, std::size_t limit) {
    if (!(frames >= 1.0f)) return 1;
    // Compared before the cast, because converting a float too large for the integer type is
    // undefined. The result is at least 1 even for a limit of 0, so no ring sized here is empty
    // and the index wrap in Runner cannot divide by zero.
    if (frames >= static_cast<float>(limit)) return std::max<std::size_t>(limit, 1);
    return static_cast<std::size_t>(frames);
}

// The lengths of a reverb's four lines and of its predelay ring (0: none).
struct ReverbSizes {
    std::array<std::size_t, 4> lines{};
    std::size_t predelay = 0;
};

// Used both to allocate a reverb and to count its frames, so the two agree. The four line lengths
// are in frames and ignore `rate`; only the predelay follows it. A room size of 0.5 gives a scale
// of 0.55 and lines of 854, 868, 878 and 887 frames.
ReverbSizes reverb_sizes(const ReverbEffect& r, float rate, std::size_t limit) {
    ReverbSizes sizes;
    const float s = 0.1f + 0.9f * clamp01(r.room_size);
    constexpr std::array<float, 4> base = {1553.0f, 1579.0f, 1597.0f, 1613.0f};
    for (std::size_t i = 0; i < 4; ++i) sizes.lines[i] = frames_of(std::floor(base[i] * s), limit);
    const float pre = std::floor(rate * r.predelay);
    // The ring gets half of rate * predelay: 0.5 at 44100 is 22050, so 11025 frames. Below 2 the
    // half would be 0, and NaN fails the test too, so neither gets a ring. The cap of 4.0e9 makes
    // an infinite value convertible, and limit * 2 before halving keeps the ring within `limit`.
    if (pre >= 2.0f)
        sizes.predelay = std::min(static_cast<std::size_t>(std::min(pre, 4.0e9f)), limit * 2) / 2;
    return sizes;
}

std::size_t echo_frames(const EchoEffect& e, float rate, std::size_t limit) {
    return frames_of(std::floor(rate * e.delay), limit);
}

EffectChain::Reverb make_reverb(const ReverbEffect& r, float rate, std::size_t limit) {
    EffectChain::Reverb reverb;
    const ReverbSizes sizes = reverb_sizes(r, rate, limit);
    for (std::size_t i = 0; i < 4; ++i) reverb.lines[i].assign(sizes.lines[i], StereoFrame{});
    // The mixing matrix doubles the norm, so a decay above 1 would grow forever.
    reverb.feedback = 0.5f * clamp01(r.decay);
    reverb.mix = clamp01(r.mix);
    reverb.predelay.assign(sizes.predelay, StereoFrame{});
    return reverb;
}

// Visitor that appends at most one processor per effect to `out`. It holds references to the
// parameters and the output, so it must not outlive the constructor call that makes it.
struct Builder {
    float rate;
    const ParamValues& params;
    std::size_t limit;
    std::vector<EffectChain::Processor>& out;

    // A straight line from at0 at parameter 0 to at1 at parameter 1, not clamped: 200 and 1000
    // with a parameter of 0.25 give 400, and a parameter of 2 goes on to 1800. The value is read
    // once while building, so later parameter changes do not reach the chain.
    float bound(const std::string& name, float at0, float at1) const {
        const float p = param_or_zero(params, name);
        return at0 + (at1 - at0) * p;
    }
    void add_lowpass(float cutoff) {
        out.push_back(EffectChain::OnePole{one_pole_coefficient(cutoff, rate), {}});
    }
    void add_highpass(float cutoff) {
        out.push_back(EffectChain::HighPass{one_pole_coefficient(cutoff, rate), {}, {}});
    }

    void operator()(const LowpassEffect& e) { add_lowpass(e.cutoff); }
    void operator()(const HighpassEffect& e) { add_highpass(e.cutoff); }
    void operator()(const BoundLowpassEffect& e) { add_lowpass(bound(e.param, e.at0, e.at1)); }
    void operator()(const BoundHighpassEffect& e) { add_highpass(bound(e.param, e.at0, e.at1)); }
    void operator()(const EchoEffect& e) {
        EffectChain::Delay d;
        d.ring.assign(echo_frames(e, rate, limit), StereoFrame{});
        // Kept below 1 so that each repeat is quieter than the one before and the ring dies away.
        d.feedback = clamp_to(e.feedback, 0.0f, 0.95f);
        d.mix = clamp01(e.mix);
        out.push_back(std::move(d));
    }
    void operator()(const TremoloEffect& e) {
        double increment = static_cast<double>(e.rate) / static_cast<double>(rate);
        if (!std::isfinite(increment)) increment = 0.0;
        // A negative step wraps to the equivalent forward one, -0.25 to 0.75, so Runner needs to
        // subtract no more than one period per frame.
        increment -= std::floor(increment);  // whole periods per frame change nothing
        out.push_back(EffectChain::Tremolo{0.0, increment, clamp01(e.depth)});
    }
    void operator()(const BitcrusherEffect& e) {
        float bits = std::trunc(e.bits);
        // Catches NaN as well as small values. The level count is 2 to the whole number of bits,
        // so 3.7 bits become 3 and give 8 levels.
        if (!(bits >= 1.0f)) bits = 1.0f;
        bits = std::min(bits, 16.0f);
        out.push_back(EffectChain::Bitcrusher{std::exp2(bits)});
    }
    void operator()(const CompressorEffect& e) {
        // The lower bound of 0.0001 s keeps the exponents below from dividing by zero. A time of
        // 0.01 s at 44100 covers 441 frames, so each frame closes about 0.0023 of the distance to
        // the target gain; an infinite time gives a step of 0 and the gain stays put.
        const float attack = clamp_to(e.attack, 0.0001f, std::numeric_limits<float>::infinity());
        const float release = clamp_to(e.release, 0.0001f, std::numeric_limits<float>::infinity());
        // A ratio below 1 would raise loud parts (0 divides by zero); a
        // threshold outside 0..1 means no more than the nearest end.
        out.push_back(EffectChain::Compressor{
            clamp01(e.threshold), clamp_to(e.ratio, 1.0f, std::numeric_limits<float>::infinity()),
            1.0f - std::exp(-1.0f / (rate * attack)), 1.0f - std::exp(-1.0f / (rate * release)),
            1.0f});
    }
    void operator()(const EqEffect& e) {
        const auto gain = [](float db) {
            return std::pow(10.0f,
                            std::isnan(db) ? 0.0f : clamp_to(db, -max_eq_db, max_eq_db) / 20.0f);
        };
        const float low = gain(e.low_db);
        const float high = gain(e.high_db);
        // A flat equaliser adds no processor, so a list of nothing else leaves the chain empty and
        // apply_effects returns early.
        if (std::abs(low - 1.0f) <= epsilon && std::abs(high - 1.0f) <= epsilon) return;
        // The midpoint of the two frequencies, 2100 for 200 and 4000. Each is halved before adding
        // because the sum of two very large floats would overflow to infinity.
        const float crossover =
            clamp_to(e.low_freq, 1.0f, std::numeric_limits<float>::max()) / 2.0f +
            clamp_to(e.high_freq, 1.0f, std::numeric_limits<float>::max()) / 2.0f;
        out.push_back(EffectChain::Equaliser{low, high, one_pole_coefficient(crossover, rate), {}});
    }
    void operator()(const ReverbEffect& e) { out.push_back(make_reverb(e, rate, limit)); }
    // Resolved away by resolve_layer_effects before a chain is built.
    void operator()(const DelaySyncEffect&) {}
    void operator()(const ReverbPresetEffect&) {}
};

// Visitor that applies one processor to the frame it refers to. The next processor sees the
// changed frame, while everything that lasts between frames stays in the processor.
struct Runner {
    StereoFrame& f;

    template <typename Fn>
    void each(Fn fn) {
        f.left = fn(f.left, 0);
        f.right = fn(f.right, 1);
    }

    void operator()(EffectChain::OnePole& p) {
        // Moves the output towards the input by the fraction c: 1 passes the input through, 0
        // keeps the output at its starting silence.
        each([&](float x, int ch) { return p.y[ch] = p.y[ch] + p.c * (x - p.y[ch]); });
    }
    void operator()(EffectChain::HighPass& p) {
        each([&](float x, int ch) {
            // Adds the change in input and then decays, so a constant input fades to 0. The
            // previous input must be replaced only after this line has used it.
            p.y[ch] = (1.0f - p.c) * (p.y[ch] + x - p.x_prev[ch]);
            p.x_prev[ch] = x;
            return p.y[ch];
        });
    }
    void operator()(EffectChain::Delay& d) {
        StereoFrame& slot = d.ring[d.index];
        // A copy, since the slot is overwritten next. What it holds was written one full turn of
        // the ring ago: with 3 slots an impulse at frame 0 is heard at frame 3, then at frame 6
        // multiplied by the feedback.
        const StereoFrame g = slot;
        slot = {g.left * d.feedback + f.left, g.right * d.feedback + f.right};
        f = {f.left * (1.0f - d.mix) + g.left * d.mix, f.right * (1.0f - d.mix) + g.right * d.mix};
        d.index = (d.index + 1) % d.ring.size();
    }
    void operator()(EffectChain::Tremolo& t) {
        // Swings between 1 - depth and 1, so tremolo never amplifies. At a depth of 0.5 the gain
        // starts at 0.75 and falls to 0.5 at the lowest point.
        const float gain = t.depth * (0.5f + 0.5f * sine_of_cycles(t.cycles)) + (1.0f - t.depth);
        t.cycles += t.increment;
        if (t.cycles >= 1.0) t.cycles -= 1.0;
        f = {f.left * gain, f.right * gain};
    }
    void operator()(EffectChain::Bitcrusher& b) {
        each([&](float x, int) { return std::round(x * b.levels) / b.levels; });
    }
    void operator()(EffectChain::Compressor& c) {
        // The louder channel sets one gain for both, which keeps the stereo balance. The floor
        // avoids dividing by zero when the threshold is 0 and the input silent.
        const float level = std::max(std::max(std::abs(f.left), std::abs(f.right)), epsilon);
        // Only the part above the threshold is divided by the ratio: level 0.9, threshold 0.5 and
        // ratio 4 give (0.1 + 0.5) / 0.9, a gain of about 0.67. An infinite ratio brings the level
        // down to the threshold.
        const float target =
            level > c.threshold ? ((level - c.threshold) / c.ratio + c.threshold) / level : 1.0f;
        c.gain += (target - c.gain) * (c.gain > target ? c.attack : c.release);
        f = {f.left * c.gain, f.right * c.gain};
    }
    void operator()(EffectChain::Equaliser& e) {
        each([&](float x, int ch) {
            e.lp[ch] = e.lp[ch] + e.c * (x - e.lp[ch]);
            // Equal to lp * low_gain + (x - lp) * high_gain: the low-passed part gets one gain and
            // whatever remains gets the other.
            return x * e.high_gain + e.lp[ch] * (e.low_gain - e.high_gain);
        });
    }
    void operator()(EffectChain::Reverb& r) {
        StereoFrame d = f;
        if (!r.predelay.empty()) {
            // Takes the oldest frame out before the new one goes into its slot, so the input to
            // the lines lags by the ring's length.
            d = r.predelay[r.predelay_index];
            r.predelay[r.predelay_index] = f;
            r.predelay_index = (r.predelay_index + 1) % r.predelay.size();
        }
        std::array<StereoFrame, 4> w;
        // All four outputs are read before any line is written, because each line's new frame
        // mixes all of them.
        for (std::size_t i = 0; i < 4; ++i) w[i] = r.lines[i][r.index[i]];
        const float v = r.feedback;
        // Combines one channel of the four outputs with four different sign patterns, one for each
        // line. The first is the plain sum, which also serves as the reverb's output below.
        auto mixed = [&](auto pick) {
            const float w0 = pick(w[0]), w1 = pick(w[1]), w2 = pick(w[2]), w3 = pick(w[3]);
            return std::array<float, 5>{w0 + w1 + w2 + w3, w0 - w1 + w2 - w3, w0 + w1 - w2 - w3,
                                        w0 - w1 - w2 + w3, 0.0f};
        };
        const auto l = mixed([](const StereoFrame& s) { return s.left; });
        const auto rr = mixed([](const StereoFrame& s) { return s.right; });
        for (std::size_t i = 0; i < 4; ++i) {
            r.lines[i][r.index[i]] = {v * l[i] + d.left, v * rr[i] + d.right};
            // The lines differ in length, so each index wraps on its own.
            r.index[i] = (r.index[i] + 1) % r.lines[i].size();
        }
        // A quarter of the sum is the average of the four lines. The dry part is the incoming
        // frame, not the predelayed one.
        f = {f.left * (1.0f - r.mix) + r.mix * 0.25f * l[0],
             f.right * (1.0f - r.mix) + r.mix * 0.25f * rr[0]};
    }
};

}  // namespace

// Gives one output effect per input effect, in the same order. The first preset that cannot be
// found ends the call with an error naming it, and an empty lookup function counts as not found.
[[nodiscard]] std::expected<std::vector<Effect>, PlayerError> resolve_layer_effects(
    std::span<const Effect> effects, const ReverbLookup& reverbs, const Tempo& tempo) {
    std::vector<Effect> out;
    out.reserve(effects.size());
    for (const Effect& effect : effects) {
        if (const auto* sync = std::get_if<DelaySyncEffect>(&effect)) {
            const auto seconds = static_cast<float>(tempo.seconds_at(sync->beats));
            out.push_back(EchoEffect{seconds, sync->feedback, sync->mix});
        } else if (const auto* named = std::get_if<ReverbPresetEffect>(&effect)) {
            const ReverbPreset* preset = reverbs ? reverbs(named->preset) : nullptr;
            if (!preset)
                return std::unexpected(PlayerError::make(PlayerError::Kind::reverb, named->preset));
            // Copies the settings, so the preset pointer is not needed after this call.
            out.push_back(
                ReverbEffect{preset->room_size, preset->decay, preset->mix, preset->predelay});
        } else {
            out.push_back(effect);
        }
    }
    return out;
}

// Sizes the lines with the same helpers and the same minimum limit of 1 as building does, so the
// count matches what the constructor allocates. Effects without delay lines add nothing, nor do
// unresolved ones.
std::uint64_t EffectChain::line_frames(std::span<const Effect> effects, float sample_rate,
                                       std::size_t frame_limit) {
    const std::size_t limit = std::max<std::size_t>(frame_limit, 1);
    std::uint64_t frames = 0;
    for (const Effect& effect : effects) {
        if (const auto* echo = std::get_if<EchoEffect>(&effect)) {
            frames += echo_frames(*echo, sample_rate, limit);
        } else if (const auto* reverb = std::get_if<ReverbEffect>(&effect)) {
            const ReverbSizes sizes = reverb_sizes(*reverb, sample_rate, limit);
            for (std::size_t line : sizes.lines) frames += line;
            frames += sizes.predelay;
        }
    }
    return frames;
}

EffectChain::EffectChain(std::span<const Effect> effects, float sample_rate,
                         const ParamValues& params, std::size_t frame_limit) {
    Builder builder{sample_rate, params, std::max<std::size_t>(frame_limit, 1), processors_};
    for (const Effect& effect : effects) std::visit(builder, effect);
}

// Effects run in list order, and each call advances their state by one frame, so call it exactly
// once per frame of audio.
StereoFrame EffectChain::process(StereoFrame frame) {
    Runner runner{frame};
    for (Processor& p : processors_) std::visit(runner, p);
    return frame;
}

void apply_effects(std::span<float> interleaved, std::span<const Effect> effects, float rate,
                   const ParamValues& params) {
    // An odd last sample belongs to no frame and is left as it is.
    const std::size_t frames = interleaved.size() / 2;
    // With 3 frames the limit is 4, and a ring cut to 4 slots is read only at slots 0 to 2, which
    // still hold their initial silence.
    EffectChain chain(effects, rate, params, frames + 1);
    if (chain.empty()) return;
    for (std::size_t i = 0; i < frames; ++i) {
        const StereoFrame out = chain.process({interleaved[2 * i], interleaved[2 * i + 1]});
        interleaved[2 * i] = out.left;
        interleaved[2 * i + 1] = out.right;
    }
}

}  // namespace velorin
