// The controllers a converted MIDI file honours, one small file each: the
// sustain pedal, channel volume, expression and pan, seen in the converted
// document and heard in its render.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/midi/convert.hpp"
#include "song/track/midi/sound_loudness.hpp"
#include "song/track/serialize/writer.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

using test::midi_file;
using test::TrackBytes;

// Each case writes a few MIDI events into a track, which is then used twice: converted to a song
// document whose first layer is compared as text, and rendered to a stereo mix whose levels are
// measured. The text proves what was written and the levels prove that it is heard, so a
// controller honoured on only one path fails. Event times are deltas in ticks from the event
// before, while the measuring windows are in beats from the start of the mix.
constexpr int kSustain = 64, kVolume = 7, kExpression = 11, kPan = 10;
// 480 ticks a beat at 120 bpm: a beat is half a second.
constexpr std::size_t kBeatFrames = 22050;

// Root-mean-square level of one channel (0 left, 1 right) over beats [from, to).
double level(const std::vector<float>& mix, int channel, double from, double to) {
    // The mix is interleaved, so frame f has its left sample at 2f and its right at 2f + 1. Only
    // the end is clamped to the mix: a window wholly past it is empty and reads as 0, the same as
    // silence.
    const auto first = static_cast<std::size_t>(from * kBeatFrames);
    const auto last = std::min(mix.size() / 2, static_cast<std::size_t>(to * kBeatFrames));
    double sum = 0.0;
    for (std::size_t f = first; f < last; ++f) {
        const double x = mix[2 * f + static_cast<std::size_t>(channel)];
        sum += x * x;
    }
    return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
}

struct Converted {
    std::string layer;       // the first layer as written
    std::vector<float> mix;  // the song's own mix (unlevelled)
};

// The bytes go through two separate entry points, one giving the document and one the program to
// render. ASSERT macros cannot be used in a function that returns a value, so each failure is
// recorded with EXPECT and the result returned early, with an empty mix that the caller must check
// for.
Converted convert_and_render(const TrackBytes& track) {
    Converted out;
    const auto bytes = midi_file({track});
    auto import = song_from_midi(bytes);
    EXPECT_TRUE(import) << (import ? "" : import.error().display());
    if (!import) return out;
    write_layer(out.layer, import->document.sections.layers.entries.at(0).value);
    auto program = program_from_bytes(bytes);
    EXPECT_TRUE(program) << (program ? "" : program.error().display());
    if (!program) return out;
    SongRenderRequest request;
    request.song = kMidiSongName;
    auto rendered = render_song(*program, request);
    EXPECT_TRUE(rendered) << (rendered ? "" : rendered.error().display());
    if (!rendered) return out;
    auto frames = mix_frames(*rendered, 1u << 30);
    EXPECT_TRUE(frames);
    if (frames) out.mix = mix_song(*rendered, *frames);
    return out;
}

// The layer text is a format pattern: {full} and {quarter} are filled in from the sound's balance
// when the case runs.
struct Case {
    const char* name;
    std::function<void(TrackBytes&)> events;
    const char* layer;
    std::function<void(const std::vector<float>&)> heard;
};

TEST(MidiControllers, EachShowsInTheDocumentAndTheRender) {
    const Case cases[] = {
        {"a note released under the pedal sounds until it lifts; its key struck again restarts it",
         [](TrackBytes& t) {
             // The key goes up at beat 0.5 but the pedal holds the note until the same key is
             // struck again at beat 1, hence a written length of 1.
             t.controller(0, 0, kSustain, 127).on(0, 0, 69, 127).off(240, 0, 69);
             // Released at tick 600, the second note lasts until the pedal lifts at 600 + 1320 =
             // 1920, beat 4: a length of 3.
             t.on(240, 0, 69, 127).off(120, 0, 69).controller(1320, 0, kSustain, 0);
             t.on(480, 0, 57, 127).off(240, 0, 57).end(960);
         },
         "tri_bass 0 0 1 volume {full}\ntri_bass 1 0 3 volume {full}\n"
         "tri_bass 5 -12 0.5 volume {full}\n",
         [](const std::vector<float>& mix) {
             // Held past its key's release (beat 1.25) up to the pedal's lift at beat 4.
             EXPECT_NEAR(level(mix, 0, 3.0, 3.9) / level(mix, 0, 1.1, 1.2), 1.0, 0.05);
             EXPECT_LT(level(mix, 0, 4.2, 4.9), 0.01 * level(mix, 0, 3.0, 3.9));
             // Unpedalled, the last note stops with its key.
             EXPECT_LT(level(mix, 0, 5.8, 6.5), 0.01 * level(mix, 0, 5.1, 5.4));
         }},
        {"channel volume scales a note from its start: 50 of the default 100 is -12 dB",
         [](TrackBytes& t) {
             // The volume change shares tick 480 with the second note and has to come before it,
             // so that the note starts at the new volume.
             t.on(0, 0, 69, 127).off(480, 0, 69).controller(0, 0, kVolume, 50);
             t.on(0, 0, 69, 127).off(480, 0, 69).end();
         },
         "tri_bass 0 0 1 volume {full}\ntri_bass 1 0 1 volume {quarter}\n",
         [](const std::vector<float>& mix) {
             // The gain is the square of the ratio: (50 / 100)^2 = 0.25.
             EXPECT_NEAR(level(mix, 0, 1.2, 1.8) / level(mix, 0, 0.2, 0.8), 0.25, 0.02);
         }},
        {"expression changing under a long note becomes its volume curve",
         [](TrackBytes& t) {
             t.on(0, 0, 69, 127).controller(960, 0, kExpression, 64).off(960, 0, 69).end();
         },
         "tri_bass 0 0 4 volume {full}\n  volume 0 1 linear, 0.5 1 linear, 0.5 0.254 linear\n",
         [](const std::vector<float>& mix) {
             // The change at tick 960 is beat 2, halfway through the four beats, so the curve
             // steps at 0.5. Its new value is (64 / 127)^2 = 0.254.
             EXPECT_NEAR(level(mix, 0, 2.5, 3.5) / level(mix, 0, 0.5, 1.5), 0.254, 0.02);
         }},
        {"pan places the note: 0 is hard left, 127 hard right",
         [](TrackBytes& t) {
             t.controller(0, 0, kPan, 0).on(0, 0, 69, 127).off(480, 0, 69);
             t.controller(0, 0, kPan, 127).on(0, 0, 69, 127).off(480, 0, 69).end();
         },
         "tri_bass 0 0 1 volume {full} pan -1\ntri_bass 1 0 1 volume {full} pan 1\n",
         [](const std::vector<float>& mix) {
             EXPECT_LT(level(mix, 1, 0.2, 0.8), 0.01 * level(mix, 0, 0.2, 0.8));
             EXPECT_LT(level(mix, 0, 1.2, 1.8), 0.01 * level(mix, 1, 1.2, 1.8));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBytes track;
        // A sound without an envelope, so that levels compare directly.
        track.program(0, 0, 38);
        c.events(track);
        const Converted converted = convert_and_render(track);
        const float full = std::round(sound_balance("tri_bass") * 1000.0f) / 1000.0f;
        // A quarter of the balance to three decimals, rounded once from the exact value: a balance
        // of 0.5 gives 125 / 1000 = 0.125.
        const float quarter = std::round(sound_balance("tri_bass") * 250.0f) / 1000.0f;
        EXPECT_EQ(converted.layer, fmt::format(fmt::runtime(c.layer), fmt::arg("full", full),
                                               fmt::arg("quarter", quarter)));
        // Without a mix every level is 0 and the ratios mean nothing, so the test stops here.
        ASSERT_FALSE(converted.mix.empty());
        c.heard(converted.mix);
    }
}

}  // namespace
}  // namespace velorin
