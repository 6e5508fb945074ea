// Rendering one layer: the voice cache, loop limits, pan, sampled notes,
// the error texts and the memory limits.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/render/document_bank.hpp"
#include "audio/render/layer_render.hpp"
#include "song/track/multisong/program.hpp"
#include "support/program_text.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

// The buffer holds interleaved left and right samples or the error. The stats tell whether voices
// were synthesised or taken from the cache, which the samples alone do not show.
struct Rendered {
    std::expected<std::vector<float>, PlayerError> buffer;
    LayerRenderStats stats;
};

// Renders layer "main" at 120 bpm (one beat is 22050 frames).
Rendered render(const std::string& text, const ParamValues& params = {}, RenderLimits limits = {}) {
    const SongProgram program = program_of(text);
    const DocumentBank bank(program);
    const Tempo tempo = Tempo::constant(120.0);
    const LayerRenderContext context{bank,    {},      tempo,  params, nullptr,
                                     nullptr, nullptr, limits, "main", nullptr};
    // The empty vector is only a starting value. The next line replaces it with the result, while
    // the stats are filled through the pointer.
    Rendered out{std::vector<float>{}, {}};
    out.buffer = render_layer_buffer(*bank.find_layer("main"), context, &out.stats);
    return out;
}

// All tests share this text, including the sounds that cannot be rendered. That works because a
// sound fails only when the rendered layer plays it, so "tone" renders although "missing_file"
// stands beside it.
const std::string sounds =
    "# Sounds\n\n## tone\nsine 1\nsaw@2 0.3\n@attack 0.01\n@release 0.05\n\n"
    "## wobbly\nsine 1\n@detune 0.3\n\n## silent\n@attack 0.1\n\n"
    "## singer\n@voice alto\n\n## circuit\ngraph sin(440)\n\n## drawn\nwave nowhere 1\n\n"
    "## missing_sample\nsample lost\n\n## missing_file\nsample "
    "\"/nonexistent/velorin/lost.wav\"\n\n";

// The argument is the body of layer "main": its properties and notes, one per line, ending in a
// newline.
std::string track(const std::string& main) {
    return "# Songs\n\n## main\nlayer main\n\n# Layers\n\n## main\n" + main + "\n" + sounds;
}

TEST(RenderLayer, EmptyLayerGivesAnEmptyBuffer) {
    // A layer with properties but no notes is no error: it succeeds with zero samples.
    Rendered r = render(track("@pan 0.5\n"));
    ASSERT_TRUE(r.buffer.has_value());
    EXPECT_TRUE(r.buffer->empty());
    // A sound that makes no sound places nothing either.
    r = render(track("silent 0 0 1\n"));
    ASSERT_TRUE(r.buffer.has_value());
    EXPECT_TRUE(r.buffer->empty());
}

TEST(RenderLayer, IdenticalNotesShareOneVoice) {
    Rendered r = render(track("tone 0 0 1\ntone 2 0 1\n"));
    ASSERT_TRUE(r.buffer.has_value());
    EXPECT_EQ(r.stats.synthesised, 1u);
    // The notes differ only in their start, which is no part of the voice, so the second one is a
    // cache hit.
    EXPECT_EQ(r.stats.cache_hits, 1u);
    // The second note is the first one again, two beats later.
    const std::vector<float>& b = *r.buffer;
    const std::size_t voice = 22050 + 2205;  // one beat plus the release
    // The second voice starts at frame 2 * 22050 = 44100 and lasts 24255 frames. The leading 2 is
    // for the two channels, giving 136710 samples.
    ASSERT_EQ(b.size(), 2 * (2 * 22050 + voice));
    for (std::size_t i = 0; i < 2 * voice; ++i) ASSERT_EQ(b[i], b[i + 2 * 2 * 22050]) << i;
    // The cache keeps one mono voice, before panning, so the count is 24255 and not twice that.
    EXPECT_EQ(r.stats.cached_samples, voice);
}

TEST(RenderLayer, JitteredOrDifferentNotesAreSynthesisedEachTime) {
    Rendered r = render(track("wobbly 0 0 1\nwobbly 2 0 1\n"));
    ASSERT_TRUE(r.buffer.has_value());
    // The detune makes each note of this sound vary, so a stored voice could not stand in for the
    // next note. Nothing is put in the cache either.
    EXPECT_EQ(r.stats.synthesised, 2u);
    EXPECT_EQ(r.stats.cache_hits, 0u);
    EXPECT_EQ(r.stats.cached_samples, 0u);
    // A different pitch or volume is a different voice.
    r = render(track("tone 0 0 1\ntone 2 1 1\ntone 4 0 1 volume 0.5\n"));
    EXPECT_EQ(r.stats.synthesised, 3u);
}

TEST(RenderLayer, FullCacheKeepsRendering) {
    // 200 distinct 1 s notes hold 8.8 million samples: the last ones are not cached.
    std::string notes;
    // The pitch runs from -100 to 99, so no two notes can share a voice.
    for (int i = 0; i < 200; ++i)
        notes += "tone " + std::to_string(i) + " " + std::to_string(i - 100) + " 2\n";
    Rendered r = render(track(notes));
    ASSERT_TRUE(r.buffer.has_value());
    EXPECT_LE(r.stats.cached_samples, 0x800000u);
    // With its release a voice has 44100 + 2205 = 46305 samples. 181 of them take 8381205 of the
    // 8388608 allowed, and a 182nd would not fit. The room left is always less than one voice,
    // which is why 50000 is enough slack.
    EXPECT_GT(r.stats.cached_samples, 0x800000u - 50000u);
    // Notes that find the cache full are still synthesised and heard; they are just not kept.
    EXPECT_EQ(r.stats.synthesised, 200u);
}

TEST(RenderLayer, LoopingLayerHoldsOneLoopLength) {
    // Notes past the loop end are cut at it; notes that end early are padded
    // with silence up to it, also after an echo that rings on in the padding.
    struct Case {
        const char* name;
        const char* layer;
        std::size_t frames;      // of the buffer
        std::size_t sound_ends;  // frames of the notes' own sound (release included)
        bool rings_after;        // an effect sounds after the notes have ended
    };
    const Case cases[] = {
        {"cut at the loop end", "@loop 2\ntone 0 0 4\ntone 3 0 1\n", 44100, 44100, false},
        {"padded to the loop end", "@loop 4\ntone 0 0 1\n", 88200, 22050 + 2205, false},
        {"padded to a loop of three beats", "@loop 3\ntone 0 0 0.5\n", 66150, 11025 + 2205, false},
        {"padded after the effects", "@loop 4\n@effect echo 0.5 0.5 0.5\ntone 0 0 1\n", 88200,
         22050 + 2205, true},
    };
    for (const Case& c : cases) {
        Rendered r = render(track(c.layer));
        ASSERT_TRUE(r.buffer.has_value()) << c.name;
        const std::vector<float>& b = *r.buffer;
        ASSERT_EQ(b.size(), 2 * c.frames) << c.name;
        float before = 0.0f, after = 0.0f;
        for (std::size_t i = 0; i < b.size(); ++i) {
            float& peak = i < 2 * c.sound_ends ? before : after;
            peak = std::max(peak, std::fabs(b[i]));
        }
        EXPECT_GT(before, 0.1f) << c.name;
        if (c.rings_after)
            EXPECT_GT(after, 0.01f) << c.name;
        else
            EXPECT_EQ(after, 0.0f) << c.name;
    }
    // A note that starts after the loop length contributes nothing, and a loop
    // with nothing in it stays empty.
    for (const char* layer : {"@loop 2\ntone 3 0 1\n", "@loop 4\n"}) {
        Rendered r = render(track(layer));
        ASSERT_TRUE(r.buffer.has_value()) << layer;
        EXPECT_TRUE(r.buffer->empty()) << layer;
    }
}

TEST(RenderLayer, PanSplitsTheVoiceBetweenTheChannels) {
    Rendered left = render(track("@pan -1\ntone 0 0 1\n"));
    ASSERT_TRUE(left.buffer.has_value());
    double l = 0, rr = 0;
    for (std::size_t i = 0; i < left.buffer->size(); i += 2) {
        l += std::fabs((*left.buffer)[i]);
        rr += std::fabs((*left.buffer)[i + 1]);
    }
    // This rules out a silent render, which would make the comparison between the channels
    // meaningless.
    EXPECT_GT(l, 100.0);
    EXPECT_LT(rr, 1e-3 * l);
    // A pan binding reads the effective parameter.
    Rendered bound = render(track("@pan param side -1 1\ntone 0 0 1\n"), {{"side", 1.0f}});
    ASSERT_TRUE(bound.buffer.has_value());
    for (std::size_t i = 0; i < bound.buffer->size(); i += 2)
        ASSERT_LT(std::fabs((*bound.buffer)[i]), 1e-6f);
}

TEST(RenderLayer, ErrorTexts) {
    struct Case {
        const char* layer;
        const char* message;
    };
    const Case cases[] = {
        {"nothing 0 0 1\n", "unknown sound 'nothing'"},
        {"tone 0 0 1\nsinger 1 0 1\n",
         "sound 'singer' is a voice sound; enable the 'speech' feature"},
        {"circuit 0 0 1\n", "sound 'circuit' is a graph sound; enable the 'musiclang' feature"},
        {"drawn 0 0 1\n", "unknown wave 'nowhere'"},
        {"missing_sample 0 0 1\n", "unknown sample 'lost'"},
        {"@effect reverb hall\ntone 0 0 1\n", "unknown reverb 'hall'"},
        // An unknown sound fails before a voice sound earlier in the layer is rejected.
        {"singer 0 0 1\nnothing 1 0 1\n", "unknown sound 'nothing'"},
    };
    for (const Case& c : cases) {
        Rendered r = render(track(c.layer));
        ASSERT_FALSE(r.buffer.has_value()) << c.layer;
        EXPECT_EQ(r.buffer.error().display(), c.message);
    }
    Rendered r = render(track("missing_file 0 0 1\n"));
    ASSERT_FALSE(r.buffer.has_value());
    EXPECT_TRUE(r.buffer.error().display().starts_with(
        "could not open audio file '/nonexistent/velorin/lost.wav': "))
        << r.buffer.error().display();

    // Bytes that are no audio fail to decode.
    const velorin::testing::TempDir folder;
    const std::filesystem::path junk = folder / "junk.wav";
    {
        std::FILE* file = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("this is not a recording", file);
        std::fclose(file);
    }
    r = render(
        "# Songs\n\n## main\nlayer main\n\n# Layers\n\n## main\njunk 0 0 1\n\n# Sounds\n\n## "
        "junk\nsample \"" +
        junk.string() + "\"\n");
    ASSERT_FALSE(r.buffer.has_value());
    EXPECT_TRUE(r.buffer.error().display().starts_with("could not decode audio file '" +
                                                       junk.string() + "': "))
        << r.buffer.error().display();
}

TEST(RenderLayer, AbsurdLengthsFailBeforeAllocating) {
    Rendered r = render(track("tone 0 0 1000000000\n"));
    ASSERT_FALSE(r.buffer.has_value());
    EXPECT_EQ(r.buffer.error().display(),
              "document error: song 'main': layer 'main' would hold 500000000 s of audio, more "
              "than the limit of "
              "1800 s");
    // Many overlapping long notes exceed the work limit first.
    RenderLimits limits;
    limits.max_voice_samples = 10 * 44100;
    r = render(track("tone 0 0 4\ntone 0 1 4\ntone 0 2 4\ntone 0 3 4\ntone 0 4 4\n"), {}, limits);
    ASSERT_FALSE(r.buffer.has_value());
    EXPECT_EQ(r.buffer.error().display(),
              "document error: song 'main': layer 'main' would synthesise 10 s of audio, more than "
              "the limit of "
              "10 s");
    // A looping layer only renders up to its loop end, whatever its notes ask.
    r = render(track("@loop 4\ntone 0 0 1000000000\n"));
    ASSERT_TRUE(r.buffer.has_value());
    EXPECT_EQ(r.buffer->size(), 4u * 44100u);
    // A loop longer than a layer may hold fails even when its notes are short:
    // the buffer would be padded to the loop's end.
    r = render(track("@loop 100000000\ntone 0 0 1\n"));
    ASSERT_FALSE(r.buffer.has_value());
    EXPECT_EQ(r.buffer.error().display(),
              "document error: song 'main': layer 'main' would hold 50000000 s of audio, more "
              "than the limit of 1800 s");
}

// A mono ramp recording: sample i holds i / length.
std::filesystem::path write_ramp(std::size_t length) {
    static const velorin::testing::TempDir folder;
    const std::filesystem::path path = folder / "ramp.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    std::vector<float> ramp(length);
    for (std::size_t i = 0; i < length; ++i)
        ramp[i] = static_cast<float>(i) / static_cast<float>(length);
    sf_writef_float(file, ramp.data(), static_cast<sf_count_t>(length));
    sf_close(file);
    return path;
}

TEST(RenderLayer, SampledNoteClipSkipsTheStartOfTheRecording) {
    const std::filesystem::path path = write_ramp(44100);
    const std::string sampled = "# Sounds\n\n## ramp\nsample \"" + path.string() + "\"\n";
    const std::string text =
        "# Songs\n\n## main\nlayer main\n\n# Layers\n\n## main\nramp 0 0 1 clip 0.1\n\n" + sampled;
    const SongProgram program = program_of(text);
    const DocumentBank bank(program);
    const Tempo tempo = Tempo::constant(120.0);
    const ParamValues params;
    const LayerRenderContext context{bank,    {},      tempo, params, nullptr,
                                     nullptr, nullptr, {},    {},     nullptr};
    auto buffer = render_layer(*bank.find_layer("main"), context);
    ASSERT_TRUE(buffer.has_value()) << buffer.error().display();
    // Without a loop the window plays through: 44100 - 4410 samples at the file's speed.
    ASSERT_EQ(buffer->size(), 2u * (44100u - 4410u));
    // The gain of each channel at centre pan is the square root of one half, so both together keep
    // the power of the voice.
    const float centre = 0.70710677f;
    EXPECT_NEAR((*buffer)[0], centre * 4410.0f / 44100.0f, 1e-6f);
    // Index 2 * 100 + 1 is the right channel of frame 100, which reads recording sample 4410 +
    // 100.
    EXPECT_NEAR((*buffer)[2 * 100 + 1], centre * 4510.0f / 44100.0f, 1e-6f);
}

}  // namespace
}  // namespace velorin
