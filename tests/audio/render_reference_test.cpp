// Layer renders and held voices compared sample by sample with stored
// renders (tests/fixtures/audio/render_reference/*.f32, little-endian float32
// mono), so that a faster voice cannot change what a song sounds like.
// Every built-in instrument plays, the concert piano, and sounds that use
// each stage of the synthesiser: vibrato, arpeggio, slide, duty sweep, steps,
// tremolo, noise with its filters, distortion, swept tone filters, glides and
// volume ramps.
//
// VELORIN_WRITE_RENDER_REFERENCES=1 writes the files from the current voice
// instead of comparing.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/render/document_bank.hpp"
#include "audio/render/song_render.hpp"
#include "audio/synth/resolve.hpp"
#include "audio/synth/tone.hpp"
#include "song/track/midi/sounds.hpp"
#include "support/program_text.hpp"

namespace velorin {
namespace {

const std::filesystem::path folder = "tests/fixtures/audio/render_reference";
constexpr float tolerance = 1e-6f;

// Every built-in instrument, a note every 0.025 s at 240 bpm, plus glides,
// volume ramps, an arpeggio and a chord; hard left so that the left channel is
// the whole layer.
std::string instruments_song() {
    std::string text =
        "@import std:instruments\n\n# Songs\n\n## main\ntempo 240\nlayer all\n\n"
        "# Layers\n\n## all\n@pan -1\n";
    int k = 0;
    for (const std::string_view sound : builtin_sound_names()) {
        text += fmt::format("{} {} {} 0.5\n", sound, 0.1 * k, (k * 5) % 19 - 9);
        ++k;
    }
    text +=
        "lead 4 0 1 glide 5 ease\n"
        "strings 4.5 3 1 vol-ramp 0.2\n"
        "arp 5 0 1 arpeggio 0 4 7 rate 16\n"
        "piano 5.5 -5 0.75 chord 0 4 7\n";
    return text;
}

const std::string features_song = R"(# Songs

## main
tempo 240
layer all

# Layers

## all
@pan -1
lead 0 0 2 glide 3 ease-in
bell 0.5 5 1.5
kick 1 -12 0.5
noisy 1.25 0 0.5
pwm 2 -3 2
chip 2.5 7 1.5 vol-ramp 0.3 ease-out
hiss 3 0 1
swept 3.5 -7 2
kick 4 -12 0.25 volume 0.5

# Sounds

## lead
saw 0.5
sine@2 0.2
@vibrato 5 0.3
@filter 900 2000 0.3
@detune 0.1
@vol-jitter 0.2

## bell
sine 1
@arpeggio 0 4 7 rate 12

## kick
sine 1
@slide -12 0.05
@decay 0.2

## noisy
@noise 1
@noise-filter 3000 2
@decay 0.2
@distortion 0.5

## pwm
square 0.6 duty 0.3
sine@2 0.2 duty 0.5
@duty_sweep 0.4
@attack 0.05 ease
@release 0.1

## chip
triangle 1
@steps 8
@tremolo 6 0.5 tri
@attack 0.05 ease-in
@release 0.2 ease

## hiss
sine 0.5
@noise 0.5
@noise-highpass 2000
@noise-seed 99
@noise-filter 6000 4
@sustain 0.6
@decay 0.1 ease-in

## swept
saw 1
sine@0.5 0.4
@filter 300 4000 0.4 ease-out
@filter-order 3
@release 0.15
)";

// The concert piano: struck strings at several strengths, a chord, a low and
// a high note.
const std::string piano_song = R"(# Songs

## main
tempo 240
layer all

# Layers

## all
@pan -1
concert_piano 0 0 1
concert_piano 0.5 -24 2 volume 0.4
concert_piano 1 4 1 chord 0 3 7
concert_piano 2 19 0.5 volume 1
concert_piano 2.5 -5 1.5 volume 0.7
)";

std::vector<float> read_reference(const std::string& name) {
    std::ifstream in(folder / (name + ".f32"), std::ios::binary);
    std::vector<float> samples;
    float x = 0.0f;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
    return samples;
}

void write_reference(const std::string& name, const std::vector<float>& samples) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / (name + ".f32"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

// Compares with the stored render (or stores it) and reports the first sample
// that strays.
void expect_reference(const std::string& name, const std::vector<float>& samples) {
    if (std::getenv("VELORIN_WRITE_RENDER_REFERENCES")) {
        write_reference(name, samples);
        return;
    }
    const std::vector<float> stored = read_reference(name);
    ASSERT_EQ(samples.size(), stored.size()) << name;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_NEAR(samples[i], stored[i], tolerance) << name << " sample " << i;
    }
}

// The left channel of the song's only layer (panned hard left, its right
// channel silent).
std::vector<float> left_of_layer(const std::string& text) {
    const SongProgram program = program_of(text);
    SongRenderRequest request;
    request.song = "main";
    auto rendered = render_song(program, request);
    EXPECT_TRUE(rendered.has_value()) << (rendered ? "" : rendered.error().display());
    if (!rendered || rendered->buffers.empty() || !rendered->buffers[0]) return {};
    const std::vector<float>& buffer = *rendered->buffers[0];
    std::vector<float> left(buffer.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = buffer[2 * i];
        EXPECT_NEAR(buffer[2 * i + 1], 0.0f, tolerance) << "frame " << i;
    }
    return left;
}

TEST(RenderReference, LayersSoundAsStored) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"instruments", instruments_song()},
        {"features", features_song},
        {"piano", piano_song},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> left = left_of_layer(c.text);
        ASSERT_GT(left.size(), 44100u);
        expect_reference(c.name, left);
    }
}

// Held keys as live play drives them: a few blocks, a pitch and gain change
// between blocks, the release and its fade to the end; then an interface tone.
TEST(RenderReference, HeldVoicesAndTonesSoundAsStored) {
    const SongProgram program = program_of(features_song);
    const DocumentBank bank(program);
    std::vector<float> out;
    for (const char* name : {"chip", "swept", "pwm", "hiss", "lead", "noisy", "concert_piano"}) {
        SCOPED_TRACE(name);
        auto held = sound_sustained(bank, name, -5.0f);
        ASSERT_TRUE(held.has_value()) << held.error().display();
        auto& [voice, handle] = *held;
        std::vector<float> block(1000);
        for (int i = 0; i < 6; ++i) {
            if (i == 3) {
                handle.set_pitch(1.25f);
                handle.set_gain(0.5f);
            }
            ASSERT_EQ(voice.fill(block), block.size());
            out.insert(out.end(), block.begin(), block.end());
        }
        handle.release();
        std::size_t got = 0;
        while ((got = voice.fill(block)) > 0)
            out.insert(out.end(), block.begin(), block.begin() + got);
    }
    Voice tone = Tone::make(std::chrono::milliseconds(120), 880.0f, -400.0f, 0.3f, 0.9995f);
    const std::vector<float> blip = tone.render();
    out.insert(out.end(), blip.begin(), blip.end());
    expect_reference("held", out);
}

}  // namespace
}  // namespace velorin
