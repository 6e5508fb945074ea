// The loudness table of the built-in sounds: a row for every sound, each row
// what the sound's reference phrase measures now, and MIDI files converted
// with it playing equally loud whatever their programs.
#include "song/track/midi/sound_loudness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/render/loudness_meter.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "audio/render/sound_probe.hpp"
#include "song/track/midi/convert.hpp"
#include "support/midi_bytes.hpp"

namespace velorin {
namespace {

constexpr const char* kRegenerate =
    "run `velorin-track sound-table -o src/song/track/midi/sound_loudness_table.cpp` from the "
    "source root (build/velorin-track) and commit the table";

TEST(SoundLoudness, EveryBuiltInSoundHasARowAndEveryRowASound) {
    const std::vector<std::string> sounds = builtin_bank_sounds();
    ASSERT_FALSE(sounds.empty());
    for (const std::string& sound : sounds) {
        EXPECT_TRUE(sound_loudness(sound).has_value())
            << "the loudness table has no row for the built-in sound '" << sound
            << "': " << kRegenerate;
    }
    for (const SoundLoudness& row : sound_loudness_table()) {
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), row.sound), sounds.end())
            << "the loudness table has a row for '" << row.sound
            << "', which is no built-in sound: " << kRegenerate;
    }
}

TEST(SoundLoudness, EveryRowIsWhatItsPhraseMeasures) {
    for (const SoundLoudness& row : sound_loudness_table()) {
        const auto measured = reference_phrase_loudness(row.sound, is_drum_sound(row.sound));
        ASSERT_TRUE(measured.has_value()) << row.sound;
        EXPECT_NEAR(*measured, row.lufs, 0.01)
            << "the built-in sound '" << row.sound << "' has changed: " << kRegenerate;
    }
}

// One track playing the reference phrase on a program at velocity 100 and
// channel volume 100, converted and rendered as the song's own mix.
double converted_loudness(int program) {
    constexpr int keys[] = {60, 64, 67, 72, 67, 64, 60, 55};  // the phrase: C4 up and down
    test::TrackBytes track;
    track.program(0, 0, program).controller(0, 0, 7, 100);
    for (const int key : keys) track.on(0, 0, key, 100).off(960, 0, key);
    track.end(480);
    auto program_doc = program_from_bytes(test::midi_file({track}));
    EXPECT_TRUE(program_doc) << (program_doc ? "" : program_doc.error().display());
    if (!program_doc) return 0.0;
    SongRenderRequest request;
    request.song = kMidiSongName;
    auto rendered = render_song(*program_doc, request);
    EXPECT_TRUE(rendered);
    if (!rendered) return 0.0;
    auto frames = mix_frames(*rendered, 1u << 30);
    EXPECT_TRUE(frames);
    if (!frames) return 0.0;
    std::vector<float> mix = mix_song(*rendered, *frames, 1.0f / 64.0f);
    for (float& x : mix) x *= 64.0f;
    const auto reading = measure_loudness(mix);
    EXPECT_TRUE(reading);
    return reading ? reading->integrated : 0.0;
}

TEST(SoundLoudness, EqualVelocityAndVolumeSoundEquallyLoudWhateverTheProgram) {
    const double piano = converted_loudness(0);
    // Strings, organ (drone), bass, flute, pad and a chiptune lead span more
    // than 20 dB unbalanced.
    for (const int program : {40, 19, 33, 73, 88, 80}) {
        EXPECT_NEAR(converted_loudness(program), piano, 1.0) << "program " << program;
    }
}

}  // namespace
}  // namespace velorin
