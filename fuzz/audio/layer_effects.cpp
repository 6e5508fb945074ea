// Effect parameters over the whole float range, NaN and infinities included,
// must never put NaN or infinity into a rendered buffer. The input is read as
// a list of effects, each a kind byte and four raw 32-bit floats, and goes
// two ways:
// - straight into the effect chain, over a short signal of samples as loud as
//   a rendered layer may get: every processor must stay finite for any value;
// - written as "@effect" lines of a layer and rendered as a song, as the game
//   does: what the reader accepts must render finite, and what it refuses
//   must come back as a one-line error.
#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/effects/effect_chain.hpp"
#include "audio/render/layer_render.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/multisong/program.hpp"

namespace {

using namespace velorin;

// Chains longer than this may stack boosts past the float range; the render
// path's final guard covers those, the direct path checks each processor.
constexpr std::size_t max_direct_effects = 4;
constexpr std::size_t max_effects = 8;
constexpr std::size_t signal_frames = 2048;

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool done() const { return at >= size; }
    std::uint8_t byte() { return done() ? 0 : data[at++]; }
    float number() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

// The effect and its "@effect" text (written with the shortest float text,
// which the reader reads back exactly, "nan" and "inf" included).
struct Drawn {
    Effect effect;
    std::string text;
};

Drawn draw(Reader& in) {
    const std::uint8_t kind = in.byte() % 9;
    const float a = in.number(), b = in.number(), c = in.number(), d = in.number();
    switch (kind) {
        case 0:
            return {LowpassEffect{a}, fmt::format("lowpass {}", a)};
        case 1:
            return {HighpassEffect{a}, fmt::format("highpass {}", a)};
        case 2:
            return {BoundLowpassEffect{"p", a, b}, fmt::format("lowpass param p {} {}", a, b)};
        case 3:
            return {EchoEffect{a, b, c}, fmt::format("echo {} {} {}", a, b, c)};
        case 4:
            return {TremoloEffect{a, b}, fmt::format("tremolo {} {}", a, b)};
        case 5:
            return {BitcrusherEffect{a}, fmt::format("bitcrusher {}", a)};
        case 6:
            return {CompressorEffect{a, b, c, d},
                    fmt::format("compressor {} {} {} {}", a, b, c, d)};
        case 7:
            return {EqEffect{a, b, c, d}, fmt::format("eq {} {} {} {}", a, b, c, d)};
        default:
            return {ReverbEffect{a, b, c, d}, fmt::format("reverb {} {} {} {}", a, b, c, d)};
    }
}

void require_finite(const std::vector<float>& samples) {
    for (float x : samples) {
        if (!std::isfinite(x)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const float param = in.number();  // the value of the bound parameter "p"
    std::vector<Drawn> drawn;
    while (!in.done() && drawn.size() < max_effects) drawn.push_back(draw(in));

    // Straight into the chain: a loud, changing signal through the first few.
    std::vector<Effect> direct;
    for (std::size_t i = 0; i < drawn.size() && i < max_direct_effects; ++i)
        direct.push_back(drawn[i].effect);
    std::vector<float> signal(2 * signal_frames);
    for (std::size_t i = 0; i < signal.size(); ++i) {
        signal[i] = max_rendered_sample * std::sin(static_cast<float>(i) * 0.37f) *
                    (i % 7 == 0 ? 1.0f : 0.01f);
    }
    apply_effects(signal, direct, 44100.0f,
                  ParamValues{{"p", std::isfinite(param) ? param : 0.0f}});
    require_finite(signal);

    // Through the reader and the song render.
    std::string layer = "## l\n";
    for (const Drawn& d : drawn) layer += "@effect " + d.text + "\n";
    layer += "sine 0 0 0.1 volume 1e30\n";
    const std::string text = "# Songs\n\n## s\ntempo 120\nlayer l\nparam p " +
                             fmt::format("{}", std::isfinite(param) ? param : 0.0f) +
                             "\n\n# Layers\n\n" + layer;
    const std::vector<NamedSource> sources = {{"a.track", text}};
    auto program = SongProgram::from_sources("a.track", sources);
    if (!program) {
        const std::string message = program.error().display();
        if (message.empty() || message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    SongRenderRequest request;
    request.song = "s";
    auto rendered = render_song(*program, request);
    if (!rendered) return 0;
    for (const LayerBuffer& buffer : rendered->buffers) {
        if (buffer) require_finite(*buffer);
    }
    return 0;
}
