#pragma once
// Layer effects: a rendered layer buffer runs once through a chain of
// processors built from the layer's effect list, so effects cost nothing
// during playback.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/effects/params.hpp"
#include "audio/player_error.hpp"
#include "song/model/effect.hpp"
#include "song/model/tempo.hpp"
#include "song/track/multisong/sections.hpp"

namespace velorin {

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
    bool operator==(const StereoFrame&) const = default;
};

// Finds a reverb setting of the song program by name (nullptr when none).
using ReverbLookup = std::function<const ReverbPreset*(std::string_view)>;

// Turns the effects into ones the chain can build: tempo-synced delays become
// plain delays of seconds_at(beats) of the song's tempo, reverb preset names
// become reverbs with that preset's settings ("unknown reverb '{}'" otherwise).
[[nodiscard]] std::expected<std::vector<Effect>, PlayerError> resolve_layer_effects(
    std::span<const Effect> effects, const ReverbLookup& reverbs, const Tempo& tempo);

class EffectChain {
  public:
    // Effects not yet resolved (tempo-synced delays, reverb presets) are skipped.
    // Delay lines never hold more than `frame_limit` frames: a line longer than
    // the buffer it runs over only ever reads silence, so a buffer of n frames
    // gives the same result with a limit of n + 1, and absurd delay times in a
    // document cannot exhaust memory.
    EffectChain(std::span<const Effect> effects, float sample_rate, const ParamValues& params,
                std::size_t frame_limit = default_frame_limit);

    static constexpr std::size_t default_frame_limit = 44100 * 600;

    // The stereo frames the delay lines of a chain of these (resolved)
    // effects hold, without building it.
    static std::uint64_t line_frames(std::span<const Effect> effects, float sample_rate,
                                     std::size_t frame_limit);

    StereoFrame process(StereoFrame frame);
    bool empty() const { return processors_.empty(); }

    struct OnePole {  // low-pass
        float c = 0.0f;
        std::array<float, 2> y{};
    };
    struct HighPass {
        float c = 0.0f;
        std::array<float, 2> y{};
        std::array<float, 2> x_prev{};
    };
    struct Delay {
        std::vector<StereoFrame> ring;
        std::size_t index = 0;
        float feedback = 0.0f;
        float mix = 0.0f;
    };
    // The phase is kept within one period, in periods, so that a long
    // layer keeps its tremolo rate (a growing float angle would lose the
    // small step after a few minutes).
    struct Tremolo {
        double cycles = 0.0;
        double increment = 0.0;  // periods per frame
        float depth = 0.0f;
    };
    struct Bitcrusher {
        float levels = 2.0f;
    };
    struct Compressor {
        float threshold = 0.0f;
        float ratio = 1.0f;
        float attack = 0.0f;   // step factor while the gain falls
        float release = 0.0f;  // step factor while the gain rises
        float gain = 1.0f;
    };
    struct Equaliser {
        float low_gain = 1.0f;
        float high_gain = 1.0f;
        float c = 0.0f;
        std::array<float, 2> lp{};
    };
    struct Reverb {
        std::array<std::vector<StereoFrame>, 4> lines;
        std::array<std::size_t, 4> index{};
        std::vector<StereoFrame> predelay;  // empty: no predelay
        std::size_t predelay_index = 0;
        float feedback = 0.0f;
        float mix = 0.0f;
    };
    using Processor =
        std::variant<OnePole, HighPass, Delay, Tremolo, Bitcrusher, Compressor, Equaliser, Reverb>;

  private:
    std::vector<Processor> processors_;
};

// Builds the chain at 44100 Hz and replaces every frame of the interleaved
// stereo buffer by its processed value, in order.
void apply_effects(std::span<float> interleaved, std::span<const Effect> effects, float rate,
                   const ParamValues& params);

}  // namespace velorin
