/*
 * Checks how names in a sound bank turn into the sounds, wavetables and voices that get played,
 * and how notes turn into pitch and volume points. An in-memory bank stands in for a document: a
 * test fills its maps, resolves a name through it and inspects either the result or the error
 * text. Some tests go on to render the voice and measure its samples. The envelope tests need no
 * bank and compare the points directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "audio/synth/envelopes.hpp"
#include "audio/synth/resolve.hpp"

namespace velorin {
namespace {

// Tests fill the public maps directly. The transparent comparator lets find take a string_view
// without building a string. Returned pointers refer to the map's own entries, so they last until
// the entry is erased or the bank goes away; null means the name isn't in the bank.
class TestBank : public SoundBank {
  public:
    std::map<std::string, Sound, std::less<>> sounds;
    std::map<std::string, Sample, std::less<>> samples;
    std::map<std::string, std::vector<WavePoint>, std::less<>> waves;

    const Sound* find_sound(std::string_view name) const override {
        auto it = sounds.find(name);
        return it == sounds.end() ? nullptr : &it->second;
    }
    const Sample* find_sample(std::string_view name) const override {
        auto it = samples.find(name);
        return it == samples.end() ? nullptr : &it->second;
    }
    const std::vector<WavePoint>* find_wave(std::string_view name) const override {
        auto it = waves.find(name);
        return it == waves.end() ? nullptr : &it->second;
    }
};

TEST(Resolve, SoundsComeFromTheDocumentThenTheWaveformDefaults) {
    TestBank bank;
    Sound organ;
    organ.volume = 0.7f;
    bank.sounds["organ"] = organ;
    bank.sounds["saw"] = organ;  // a document may redefine a waveform name
    EXPECT_EQ(resolve_sound(bank, "organ")->volume, 0.7f);
    EXPECT_EQ(resolve_sound(bank, "saw")->volume, 0.7f);
    // The bank has no triangle, so this comes from the defaults for built-in waveforms.
    const auto triangle = resolve_sound(bank, "triangle");
    ASSERT_TRUE(triangle);
    EXPECT_EQ(triangle->volume, 0.4f);
    EXPECT_EQ(triangle->attack.duration, 0.004f);
    const auto missing = resolve_sound(bank, "kazoo");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "unknown sound 'kazoo'");
}

TEST(Resolve, TablesPreferDrawnWaves) {
    TestBank bank;
    // One point makes a flat table at 0.25, which no built-in sine would start with.
    bank.waves["sine"] = {{0.0f, 0.25f, kEase}};
    // A drawn wave without points counts as found: the result is an empty table, not an error or a
    // built-in shape.
    bank.waves["flat"] = {};
    EXPECT_EQ(resolve_table(bank, "sine")->front(), 0.25f);
    EXPECT_TRUE(resolve_table(bank, "flat")->empty());
    EXPECT_EQ(resolve_table(bank, "saw")->front(), -1.0f);
    EXPECT_EQ(resolve_table(bank, "wobble").error().display(), "unknown wave 'wobble'");
    EXPECT_NEAR((*resolve_lfo_table(bank, ""))[64], 0.25f, 1e-6f);  // the drawn "sine"
}

TEST(Resolve, WavesGivePulseTablesForDutyHarmonics) {
    TestBank bank;
    // A duty other than 0 selects a pulse table and the waveform name is never looked up, so the
    // unknown name in the second entry does no harm. With a duty of 0, as in the failing case
    // below, the name must resolve.
    const Harmonic harmonics[] = {{"saw", 1.0f, 1.0f, 0.0f}, {"whatever", 2.0f, 0.5f, 0.25f}};
    const auto tables = resolve_waves(bank, harmonics);
    ASSERT_TRUE(tables);
    ASSERT_EQ((*tables)->size(), 2u);
    EXPECT_EQ((**tables)[1], pulse_table(0.25f));
    const Harmonic bad[] = {{"nope", 1.0f, 1.0f, 0.0f}};
    EXPECT_EQ(resolve_waves(bank, bad).error().display(), "unknown wave 'nope'");
}

TEST(Resolve, LfoTablesOnlyForActiveModulation) {
    TestBank bank;
    Sound s;
    s.vibrato = Modulation{5.0f, 0.0f, "nope"};  // inactive: its shape is never looked up
    s.tremolo = Modulation{3.0f, 0.4f, "triangle"};
    const auto lfo = lfo_tables(bank, s);
    ASSERT_TRUE(lfo);
    EXPECT_FALSE(lfo->vibrato);
    ASSERT_TRUE(lfo->tremolo);
    EXPECT_EQ(*lfo->tremolo, *builtin_wavetable("triangle"));
    // Giving the vibrato some depth makes its shape matter, and the same unknown name now fails.
    s.vibrato.depth = 0.5f;
    EXPECT_EQ(lfo_tables(bank, s).error().display(), "unknown wave 'nope'");
}

TEST(Resolve, SustainedVoiceUsesSemitonesAbove440) {
    TestBank bank;
    // 12 semitones above 440 Hz double it to 880 Hz.
    auto held = sound_sustained(bank, "sine", 12.0f);
    ASSERT_TRUE(held);
    // These names refer into held, which must outlive their use.
    auto& [voice, handle] = *held;
    // One second of samples, so the number of rising crossings is the frequency in Hz; a period
    // cut off at either end accounts for the tolerance of 1.
    std::vector<float> block(44100);
    ASSERT_EQ(voice.fill(block), block.size());
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < block.size(); ++i)
        crossings += block[i - 1] < 0.0f && block[i] >= 0.0f;
    EXPECT_NEAR(static_cast<double>(crossings), 880.0, 1.0);
    // A held voice goes on until its handle is released; only then does next run out, and the loop
    // counts what still sounds: 0.04 * 44100 = 1764.
    handle.release();
    std::size_t tail = 0;
    while (voice.next()) ++tail;
    EXPECT_EQ(tail, 1764u);  // the default instrument's 0.04 s decay
}

TEST(Resolve, NoteVoiceCarriesItsTables) {
    TestBank bank;
    Sound lead;
    lead.harmonics.push_back(Harmonic{"buzz", 1.0f, 1.0f, 0.0f});
    lead.tremolo = Modulation{2.0f, 0.5f, "buzz"};
    // The wave falls from 1 to -1 over its first half, so both the tone and the tremolo begin at
    // the table's top value.
    bank.waves["buzz"] = {{0.0f, 1.0f, kLinear}, {0.5f, -1.0f, kLinear}};
    bank.sounds["lead"] = lead;
    const auto tables = voice_tables(bank, lead);
    ASSERT_TRUE(tables);
    ASSERT_TRUE(tables->lfo.tremolo);
    EXPECT_FALSE(tables->lfo.vibrato);
    Voice voice = note_voice(lead, *tables, {{0.0f, 441.0f, kEase}}, {{0.0f, 1.0f, kEase}},
                             std::chrono::milliseconds(10));
    const std::vector<float> out = voice.render();
    // One factor of 0.5 is the tremolo, the other the voice's own halving of its output.
    ASSERT_EQ(out.size(), 441u);
    // The drawn wave starts at its peak; the tremolo table at 1 halves it: 1 - 0.5*(0.5 + 0.5).
    EXPECT_NEAR(out[0], 0.5f * 0.5f, 1e-6f);
    // The tremolo still names a known wave, so the error can only come from the harmonic.
    lead.harmonics[0].waveform = "nope";
    EXPECT_EQ(voice_tables(bank, lead).error().display(), "unknown wave 'nope'");
}

// The first two sounds are in the bank, so their errors come from the kind of sound and not from a
// failed lookup; the last name isn't there at all.
TEST(Resolve, SustainedVoiceErrors) {
    TestBank bank;
    Sound graph;
    graph.graph = {"sin(440)"};
    bank.sounds["g"] = graph;
    EXPECT_EQ(sound_sustained(bank, "g", 0.0f).error().display(),
              "sound 'g' is a graph sound; enable the 'musiclang' feature");
    Sound sung;
    sung.voice.preset = "alto";
    bank.sounds["choir"] = sung;
    EXPECT_EQ(sound_sustained(bank, "choir", 0.0f).error().display(),
              "sound 'choir' is a voice sound; enable the 'speech' feature");
    EXPECT_EQ(sound_sustained(bank, "x", 0.0f).error().display(), "unknown sound 'x'");
}

TEST(Envelopes, FrequencyPointsFollowTheTuning) {
    Note note;
    note.pitch = 12.0f;
    note.length = 1.0f;
    // The last argument shifts the pitch in semitones: 12.5 above 440 Hz is about 905.8 Hz. A note
    // without a pitch curve needs only one point.
    const auto flat = frequency_envelope(note, Tuning::standard(), 440.0f, 0.5f);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_NEAR(flat[0].y, 880.0f * std::pow(2.0f, 0.5f / 12.0f), 1e-2f);
    // The curve is added to the note's pitch: 12 + 0 at the start gives 880 Hz, 12 - 12 at the end
    // gives 440.
    note.set_pitch_curve(ramp_curve(-12.0f, kLinear));
    const auto glide = frequency_envelope(note, Tuning::standard(), 440.0f, 0.0f);
    ASSERT_EQ(glide.size(), 2u);
    EXPECT_NEAR(glide.front().y, 880.0f, 1e-2f);
    EXPECT_NEAR(glide.back().y, 440.0f, 1e-2f);
    EXPECT_EQ(glide.back().x, 1.0f);
}

TEST(Envelopes, RepeatLaysPointsSideBySide) {
    const WavePoint points[] = {{0.0f, 1.0f, kLinear}, {0.5f, 0.0f, kEase}};
    // Each copy is squeezed into its share of the range: the point at 0.5 lands at (0 + 0.5) / 2 =
    // 0.25 and again at (1 + 0.5) / 2 = 0.75. Heights and curves are carried over unchanged.
    const auto twice = repeat_envelope(points, 2);
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice[1].x, 0.25f);
    EXPECT_EQ(twice[2].x, 0.5f);
    EXPECT_EQ(twice[2].y, 1.0f);
    EXPECT_EQ(twice[3].x, 0.75f);
    EXPECT_EQ(twice[3].curve, kEase);
    EXPECT_EQ(repeat_envelope(points, 1).size(), 2u);
}

TEST(Envelopes, VolumeScalesByNoteAndFactor) {
    Note note;
    note.volume = 0.5f;
    EXPECT_EQ(volume_envelope(note, 0.8f), (std::vector<WavePoint>{{0.0f, 0.4f, kEase}}));
    note.volume_curve = volume_ramp(0.0f, kLinear);
    note.repeat = 2;
    // Volume 0.5 times factor 2 scales the ramp to run from 1 to 0. With two repeats the second
    // ramp starts at 0.5, and the last point is silent again.
    const auto points = volume_envelope(note, 2.0f);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].y, 1.0f);
    EXPECT_EQ(points[2].x, 0.5f);
    EXPECT_EQ(points[3].y, 0.0f);
}

}  // namespace
}  // namespace velorin
