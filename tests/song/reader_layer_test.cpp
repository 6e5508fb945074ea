#include <gtest/gtest.h>

#include "reader_support.hpp"
#include "song/track/format/note_reader.hpp"
#include "song/track/format/values.hpp"

namespace velorin {
namespace {

using test::entry_document;
using test::parse_error_of;

// The body becomes the entry 'e' under a 'Layers' heading, and the layer is returned by value
// because the document ends with this function. If the entry is not found the result is a default
// Layer, so a test then fails on its values and not on a null pointer.
Layer layer_of(std::string_view body) {
    const TrackDocument document = test::parsed(entry_document("Layers", body));
    const Layer* layer = document.sections.layers.get("e");
    return layer ? *layer : Layer{};
}

// Several directives may share a line: a new one starts at an '@' that is followed by a letter.
TEST(ReaderLayer, DirectiveLinesSplitAtAtLetter) {
    const Layer both = layer_of("@volume 0.8 @pan -0.2 @effect lowpass 800");
    EXPECT_EQ(both.volume, (std::variant<float, VolumeBinding>{0.8f}));
    EXPECT_EQ(both.pan, (std::variant<float, PanBinding>{-0.2f}));
    ASSERT_EQ(both.effects.size(), 1u);
    EXPECT_EQ(both.effects[0], Effect{LowpassEffect{800.0f}});

    // The first directive may drop its '@', but a later one on the same line needs it as the
    // separator.
    const Layer bare = layer_of("volume 0.5 @pan 0.3");
    EXPECT_EQ(bare.volume, (std::variant<float, VolumeBinding>{0.5f}));
    EXPECT_EQ(bare.pan, (std::variant<float, PanBinding>{0.3f}));

    // An '@' not followed by a letter stays inside the value.
    const Layer tuning = layer_of("@tuning just@5 @scale major");
    EXPECT_EQ(tuning.tuning, "just@5");
    EXPECT_EQ(tuning.scale, "major");
    EXPECT_EQ(layer_of("@solo yes").solo, true);
}

// A bare '@mute' parses without an error but leaves the layer audible. Muting takes an explicit
// value such as 'true' or 'on'.
TEST(ReaderLayer, MuteWithoutValueIsOff) {
    EXPECT_FALSE(layer_of("@mute").mute);
    EXPECT_TRUE(layer_of("@mute true").mute);
    EXPECT_TRUE(layer_of("mute on").mute);
}

TEST(ReaderLayer, AllDirectives) {
    // Mixes lines with and without '@' to show that both spellings lead to the same directives.
    const Layer layer = layer_of(
        "@volume param intensity 0.5\n"
        "@pan param side -1 1\n"
        "@cutoff param bright 200 8000\n"
        "@loop 16 skip 4\n"
        "@root 261.63\n"
        "@tuning just\n"
        "scale pentatonic\n"
        "swing 0.3 0.25\n"
        "humanize 0.02 0.1 seed 7\n"
        "@effect echo 0.25 0.4 0.3\n"
        "effect reverb hall\n");
    EXPECT_EQ(layer.name, "e");
    // Volume and pan hold either a fixed number or a binding to a parameter, and the word 'param'
    // selects the binding. For pan the two numbers are the positions at parameter 0 and 1.
    EXPECT_EQ(layer.volume, (std::variant<float, VolumeBinding>{VolumeBinding{"intensity", 0.5f}}));
    EXPECT_EQ(layer.pan, (std::variant<float, PanBinding>{PanBinding{"side", -1.0f, 1.0f}}));
    EXPECT_EQ(layer.cutoff, (CutoffBinding{"bright", 200.0f, 8000.0f}));
    // The first number is the loop length in beats and the second, after 'skip', is stored beside
    // it.
    EXPECT_EQ(layer.loop, (LayerLoop{16.0f, 4.0f}));
    EXPECT_FLOAT_EQ(layer.root, 261.63f);
    EXPECT_EQ(layer.tuning, "just");
    EXPECT_EQ(layer.scale, "pentatonic");
    EXPECT_EQ(layer.swing, (Swing{0.3f, 0.25f}));
    EXPECT_EQ(layer.humanize, (Humanize{0.02f, 0.1f, 7}));
    ASSERT_EQ(layer.effects.size(), 2u);
    // The inner parentheses are needed: without them the commas between the braces would split the
    // macro's arguments.
    EXPECT_EQ(layer.effects[0], Effect{(EchoEffect{0.25f, 0.4f, 0.3f})});
    // The word after 'reverb' is not a number, so it is taken as the name of a preset.
    EXPECT_EQ(layer.effects[1], Effect{ReverbPresetEffect{"hall"}});

    // A body with just a note shows the values a layer has when no directive sets them.
    const Layer defaults = layer_of("sine 0 0 1");
    EXPECT_EQ(defaults.volume, (std::variant<float, VolumeBinding>{1.0f}));
    EXPECT_FALSE(defaults.loop.has_value());
    EXPECT_FLOAT_EQ(defaults.root, 440.0f);
    // The grid is optional and falls back to 0.5 beats.
    EXPECT_EQ(layer_of("swing 0.2").swing, (Swing{0.2f, 0.5f}));
    // The word 'seed' may directly follow the first number; the volume amount is then 0 and 3 is
    // the seed, not the volume.
    EXPECT_EQ(layer_of("humanize 0.1 seed 3").humanize, (Humanize{0.1f, 0.0f, 3}));
}

TEST(ReaderLayer, EffectTable) {
    // The text after '@effect' and the effect it must turn into.
    struct Case {
        const char* value;
        Effect effect;
    };
    // Left-out trailing numbers take defaults, such as attack 0.005 and release 0.1 for the
    // compressor or predelay 0.01 for the reverb. Some values are clamped: a compressor threshold
    // of 2 becomes 1, an eq frequency of 0.5 becomes 1, a reverb room size of 1.5 and mix of 2
    // become 1, and a negative delay_sync time or reverb predelay becomes 0. Bound cutoffs keep
    // the order written, so 8000 may come before 400.
    const Case cases[] = {
        {"lowpass 500", LowpassEffect{500}},
        {"highpass 80", HighpassEffect{80}},
        {"lowpass param p 8000 400", BoundLowpassEffect{"p", 8000, 400}},
        {"highpass param p 20 900", BoundHighpassEffect{"p", 20, 900}},
        {"tremolo 6 0.5", TremoloEffect{6, 0.5f}},
        {"bitcrusher 8", BitcrusherEffect{8}},
        {"compressor 0.5 4", CompressorEffect{0.5f, 4, 0.005f, 0.1f}},
        {"compressor 2 4 0.01 0.2", CompressorEffect{1.0f, 4, 0.01f, 0.2f}},
        {"eq 3 -2", EqEffect{3, -2, 300, 3000}},
        {"eq 3 -2 0.5 5000", EqEffect{3, -2, 1, 5000}},
        {"delay_sync 0.5 0.3 0.2", DelaySyncEffect{0.5f, 0.3f, 0.2f}},
        {"delay_sync -1 0.3 0.2", DelaySyncEffect{0, 0.3f, 0.2f}},
        {"reverb 0.8 0.6 0.3", ReverbEffect{0.8f, 0.6f, 0.3f, 0.01f}},
        {"reverb 1.5 0.6 2 0.05", ReverbEffect{1.0f, 0.6f, 1.0f, 0.05f}},
        {"reverb cathedral", ReverbPresetEffect{"cathedral"}},
        {"reverb 0.5 0.5 0.5 -1", ReverbEffect{0.5f, 0.5f, 0.5f, 0.0f}},
        // The ends of what the processors accept.
        {"compressor 0 1 0 0", CompressorEffect{0, 1, 0, 0}},
        {"reverb 0 1 0", ReverbEffect{0, 1, 0, 0.01f}},
        {"eq 60 -60", EqEffect{60, -60, 300, 3000}},
        {"lowpass 0", LowpassEffect{0}},
        {"echo 0 2 -1", EchoEffect{0, 2, -1}},
    };
    for (const Case& c : cases) {
        const Layer layer = layer_of(std::string("@effect ") + c.value);
        // Fatal, because effects[0] does not exist when the line produced no effect.
        ASSERT_EQ(layer.effects.size(), 1u) << c.value;
        EXPECT_EQ(layer.effects[0], c.effect) << c.value;
    }
}

TEST(ReaderLayer, NotesWithOptionsSortedByStart) {
    // Notes are written as sound, start, pitch and duration, followed by options in any mix. The
    // starts 4, 0, 2, 2 are deliberately out of order.
    const Layer layer = layer_of(
        "piano 4 7 1 glide 2 ease-out\n"
        "lead 0 0 0.5 \"la la\" volume 0.8 pan -0.5 vol-ramp 0.2 linear repeat 3\n"
        "drums 2 -5 0.25 clip 0.1 0.4 chord 4 7 arpeggio 0 12 rate 8\n"
        "bass 2 -12 1\n");
    ASSERT_EQ(layer.notes.size(), 4u);
    EXPECT_EQ(layer.notes[0].sound, "lead");
    EXPECT_EQ(layer.notes[1].sound, "drums");
    EXPECT_EQ(layer.notes[2].sound, "bass");  // stable among equal starts
    EXPECT_EQ(layer.notes[3].sound, "piano");

    const Note& piano = layer.notes[3];
    EXPECT_FLOAT_EQ(piano.start, 4.0f);
    EXPECT_FLOAT_EQ(piano.pitch, 7.0f);
    EXPECT_FLOAT_EQ(piano.duration(), 1.0f);
    // A glide is kept as the note's final pitch change with its own curve, so 'glide 2 ease-out'
    // fills final_change and final_curve.
    EXPECT_FLOAT_EQ(piano.final_change, 2.0f);
    EXPECT_EQ(piano.final_curve, kEaseOut);

    const Note& lead = layer.notes[0];
    EXPECT_EQ(lead.text, "la la");
    EXPECT_FLOAT_EQ(lead.volume, 0.8f);
    EXPECT_FLOAT_EQ(lead.pan, -0.5f);
    // The vol-ramp shorthand is expanded into an ordinary volume curve when it is read.
    EXPECT_EQ(lead.volume_curve, volume_ramp(0.2f, kLinear));
    EXPECT_EQ(lead.repeat, 3u);

    const Note& drums = layer.notes[1];
    EXPECT_EQ(drums.clip, (NoteClip{0.1f, 0.4f}));
    // The list of offsets has no count: it ends at the first token that is no number, here
    // 'arpeggio', and the arpeggio's own list ends at 'rate'.
    EXPECT_EQ(drums.chord, (std::vector<float>{4, 7}));
    EXPECT_EQ(drums.arpeggio, (Arpeggio{{0, 12}, 8}));
    // With a single number the clip has a start and no end.
    EXPECT_EQ(layer_of("s 0 0 1 clip 0.5").notes[0].clip, (NoteClip{0.5f, std::nullopt}));
}

// Indented lines attach to the note directly above, so the second piano note keeps a final change
// of 0.
TEST(ReaderLayer, IndentedCurvesBendThePrecedingNote) {
    const Layer layer = layer_of(
        "piano 0 0 2\n"
        "  pitch 0 0, 1 2\n"
        "  volume 0 1, 0.5 0.2 linear, 1 0\n"
        "piano 4 0 1\n");
    ASSERT_EQ(layer.notes.size(), 2u);
    const Note& bent = layer.notes[0];
    // A pitch curve of two points needs no inner segments. It is stored as a final change of 2,
    // just as a glide by 2 would be, and the duration of 2 beats does not change.
    EXPECT_TRUE(bent.segments.empty());
    EXPECT_FLOAT_EQ(bent.final_change, 2.0f);
    EXPECT_FLOAT_EQ(bent.duration(), 2.0f);
    EXPECT_EQ(bent.volume_curve.size(), 3u);
    EXPECT_EQ(layer.notes[1].final_change, 0.0f);
}

TEST(ReaderLayer, PlacementsAndOverrides) {
    // Covers the options on a placement line and the indented lines below it, which change single
    // notes of the placed motif or subtrack. The last line is indented with a tab, which counts as
    // indentation too.
    const Layer layer = layer_of(
        "motif riff 8 lead transpose -12 tuning just snap major\n"
        "  note 0 pitch 3 volume 0.5\n"
        "  note 0 text \"hey you\" skip\n"
        "  note 2 glide 1 duration 2 start 0.5 pitch-curve 0 0, 1 -2\n"
        "  trim 1 3\n"
        "subtrack drums 16\n"
        "\tnote 1 skip\n");
    ASSERT_EQ(layer.motifs.size(), 1u);
    const MotifInstance& motif = layer.motifs[0];
    EXPECT_EQ(motif.motif, "riff");
    EXPECT_FLOAT_EQ(motif.start, 8.0f);
    EXPECT_EQ(motif.sound, "lead");
    EXPECT_FLOAT_EQ(motif.transpose, -12.0f);
    EXPECT_EQ(motif.tuning, "just");
    EXPECT_EQ(motif.snap, "major");
    // The second number is a count and not an end, so this trim covers three notes from index 1.
    EXPECT_EQ(motif.trim, (PlacementTrim{1, 3}));
    // Three 'note' lines give two overrides, because both lines for index 0 are merged into one.
    ASSERT_EQ(motif.overrides.size(), 2u);
    const NoteOverride& first = motif.overrides[0];
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.pitch, 3.0f);
    EXPECT_EQ(first.volume, 0.5f);
    EXPECT_EQ(first.text, "hey you");
    // 'skip' is a flag without a value, so it can follow another field such as the quoted text.
    EXPECT_TRUE(first.skip);
    const NoteOverride& second = motif.overrides[1];
    EXPECT_EQ(second.glide, 1.0f);
    EXPECT_EQ(second.duration, 2.0f);
    EXPECT_EQ(second.start, 0.5f);
    // The points of a pitch curve contain spaces and commas, so the curve stands last on its line.
    // Points without a curve word get kEase.
    EXPECT_EQ(second.pitch_curve, (std::vector<WavePoint>{{0, 0, kEase}, {1, -2, kEase}}));

    ASSERT_EQ(layer.subtracks.size(), 1u);
    EXPECT_EQ(layer.subtracks[0].layer, "drums");
    EXPECT_FLOAT_EQ(layer.subtracks[0].start, 16.0f);
    ASSERT_EQ(layer.subtracks[0].overrides.size(), 1u);
    EXPECT_TRUE(layer.subtracks[0].overrides[0].skip);
}

TEST(ReaderLayer, BodyStructureErrors) {
    // A curve bends a note, and a motif placement is not one, even though it is the line directly
    // above.
    EXPECT_EQ(parse_error_of(entry_document("Layers", "motif riff 0 lead\n  pitch 0 0, 1 2")),
              "line 4: indented pitch/volume curve without a preceding note");
    EXPECT_EQ(parse_error_of(entry_document("Layers", "  volume 0 1")),
              "line 3: indented pitch/volume curve without a preceding note");
    // The reverse case: 'note 0' picks a note inside a placement, and a plain note has none to
    // pick.
    EXPECT_EQ(parse_error_of(entry_document("Layers", "piano 0 0 1\n  note 0 skip")),
              "line 4: indented override without a preceding motif or subtrack instance");
}

TEST(ReaderLayer, ErrorsCarryFileLineThenEntryLine) {
    // One body line and the message it must give, without the line prefix that the loop below
    // adds.
    struct Case {
        const char* line;
        const char* message;
    };
    // A missing number is reported as an invalid empty one in some directives, hence the '' after
    // 'pan at parameter 1'. Several cases sit on a limit: swing 1 and humanize volume 1 are
    // refused because those ends are excluded, while a compressor ratio is refused at 0.99 and
    // accepted at 1 in the effect table above. NaN gets its own cases since it compares false with
    // both ends of a range, so a test for 'too low' or 'too high' would let it through.
    const Case cases[] = {
        {"@volume", "@volume needs a value or 'param <name>'"},
        {"@volume param", "@volume param needs a parameter name"},
        {"@volume loud", "invalid number for volume: 'loud'"},
        {"@volume param p x", "invalid number for volume scale: 'x'"},
        {"@pan", "@pan needs a value from -1 to 1 or 'param <name> <pan-at-0> <pan-at-1>'"},
        {"@pan 2", "@pan needs a value from -1 to 1 or 'param <name> <pan-at-0> <pan-at-1>'"},
        {"@pan param", "@pan param needs a parameter name"},
        {"@pan param p 0", "invalid number for pan at parameter 1: ''"},
        {"@pan param p 0 1 2", "extra tokens after @pan param"},
        {"@cutoff", "@cutoff needs 'param <name> <hz-at-0> <hz-at-1>'"},
        {"@cutoff 800",
         "@cutoff only takes the binding form 'param <name> <hz-at-0> <hz-at-1>'; for a fixed "
         "cutoff write '@effect lowpass 800'"},
        {"@cutoff param", "@cutoff param needs a parameter name"},
        {"@cutoff param p 1 2 3", "extra tokens after @cutoff param"},
        {"@cutoff param p 1", "invalid number for cutoff at parameter 1: ''"},
        {"@mute maybe", "invalid bool for mute: 'maybe'"},
        {"@loop", "loop needs a length"},
        {"@loop x", "invalid number for loop: 'x'"},
        {"@loop 0", "loop length must be a positive number of beats, got '0'"},
        {"@loop 8 skip -1", "loop skip must be zero or a positive number of beats, got '-1'"},
        {"@loop 8 jump", "unexpected loop token 'jump'"},
        {"@loop 8 skip", "loop skip needs a value"},
        {"@loop 8 skip 2 3", "extra tokens after loop skip"},
        {"@root high", "invalid number for root: 'high'"},
        {"@effect", "effect needs a type"},
        {"@effect flanger 1", "unknown effect 'flanger'"},
        {"@effect lowpass", "effect 'lowpass' missing cutoff"},
        {"@effect highpass param", "effect 'highpass param' needs a parameter name"},
        {"@effect lowpass param p", "effect 'lowpass' missing max cutoff"},
        {"@effect lowpass param p 1", "effect 'lowpass' missing min cutoff"},
        {"@effect echo 0.2 0.5", "effect 'echo' missing mix"},
        {"@effect echo x 0.5 0.2", "invalid number for delay: 'x'"},
        {"@effect tremolo 3", "effect 'tremolo' missing depth"},
        {"@effect bitcrusher", "effect 'bitcrusher' missing bits"},
        {"@effect compressor 0.5", "effect 'compressor' missing ratio"},
        {"@effect compressor 0.5 2 x", "invalid number for compressor attack: 'x'"},
        {"@effect eq 1", "effect 'eq' missing high_db"},
        {"@effect eq 1 2 3 y", "invalid number for eq high_freq: 'y'"},
        {"@effect delay_sync 1 0.5", "effect 'delay_sync' missing mix"},
        {"@effect reverb", "effect 'reverb' missing room_size"},
        {"@effect reverb 0.5", "effect 'reverb' missing decay"},
        {"@effect reverb 0.5 0.5 0.5 x", "invalid number for reverb predelay: 'x'"},
        // Effect values no processor can use.
        {"@effect compressor 0.1 0", "compressor ratio 0 must be 1 or more"},
        {"@effect compressor 0.5 0.99", "compressor ratio 0.99 must be 1 or more"},
        {"@effect compressor -0.1 2", "compressor threshold -0.1 must be zero or more"},
        {"@effect compressor nan 2", "compressor threshold nan must be zero or more"},
        {"@effect compressor 0.5 2 -1",
         "compressor attack -1 must be zero or a positive number of seconds"},
        {"@effect compressor 0.5 2 0.1 nan",
         "compressor release nan must be zero or a positive number of seconds"},
        {"@effect reverb 0.5 1e9 0.2", "reverb decay 1e9 must be within 0..1"},
        {"@effect reverb 0.5 -0.1 0.2", "reverb decay -0.1 must be within 0..1"},
        {"@effect reverb -1 0.5 0.2", "reverb room_size -1 must be zero or more"},
        {"@effect reverb 0.5 0.5 NaN", "reverb mix NaN must be zero or more"},
        {"@effect eq 1e9 0", "eq low_db 1e9 must lie within -60 to 60 dB"},
        {"@effect eq 0 -61", "eq high_db -61 must lie within -60 to 60 dB"},
        {"@effect lowpass -5", "lowpass cutoff -5 must be zero or a positive frequency in Hz"},
        {"@effect highpass nan", "highpass cutoff nan must be zero or a positive frequency in Hz"},
        {"@effect lowpass param p -1 5",
         "lowpass param max cutoff -1 must be zero or a positive frequency in Hz"},
        {"@effect echo -0.1 0.5 0.5",
         "echo delay -0.1 must be zero or a positive number of seconds"},
        {"@effect echo 0.1 nan 0.5", "echo feedback nan must be a number"},
        {"@effect tremolo nan 0.5", "tremolo rate nan must be a number"},
        {"@effect bitcrusher nan", "bitcrusher bits nan must be a number"},
        {"@effect delay_sync 1 0.5 nan", "delay_sync mix nan must be a number"},
        {"@volume 1e39", "volume 1e39 must be within 0..1000"},
        {"@volume -0.5", "volume -0.5 must be within 0..1000"},
        {"@volume nan", "volume nan must be within 0..1000"},
        {"@volume param p inf", "invalid number for volume scale: 'inf'"},
        {"@swing 1", "swing amount 1 must lie strictly between -1 and 1"},
        {"@swing 0.2 0", "swing grid 0 must be a positive number of beats"},
        {"@swing 0.2 0.5 1", "extra tokens after swing"},
        {"@swing", "invalid number for swing amount: ''"},
        {"@humanize -0.1", "humanize time -0.1 must be zero or a positive number of beats"},
        {"@humanize 0.1 1", "humanize volume 1 must lie in 0 up to (not including) 1"},
        {"@humanize 0.1 seed", "humanize seed needs a number"},
        {"@humanize 0.1 seed 1.5", "invalid humanize seed '1.5': expected a whole number"},
        {"@humanize 0.1 0.2 wobble", "unexpected humanize token 'wobble'"},
        {"@humanize 0.1 seed 2 3", "extra tokens after humanize seed"},
        {"@groove 1", "unknown layer directive 'groove'"},
        {"volume 0.5 @groove 1", "unknown layer directive 'groove'"},
        {"motif", "motif needs a name"},
        {"motif riff", "motif needs start"},
        {"motif riff 0", "motif needs a sound"},
        {"motif riff x lead", "invalid number for start: 'x'"},
        {"motif riff 0 lead transpose", "transpose needs a value"},
        {"motif riff 0 lead tuning", "tuning needs a name"},
        {"motif riff 0 lead snap", "snap needs a scale name"},
        {"motif riff 0 lead louder", "unexpected motif token 'louder'"},
        {"subtrack", "subtrack needs a name"},
        {"subtrack drums", "subtrack needs start"},
        {"subtrack drums 0 lead", "unexpected subtrack token 'lead'"},
        {"piano", "note needs start"},
        {"piano 0", "note needs pitch"},
        {"piano 0 0", "note needs duration"},
        {"piano 0 0 x", "invalid number for duration: 'x'"},
        {"piano nan 0 1", "invalid number for start: 'nan'"},
        {"piano 0 inf 1", "invalid number for pitch: 'inf'"},
        {"piano 0 0 -1", "note duration must not be negative, got '-1'"},
        {"kick.wav 0 0 1",
         "audio clips were replaced by sampler sounds: define '<name>: sample \"kick.wav\"' "
         "under '# Sounds' and place it as a note"},
        {"piano 0 0 1 \"open", "unterminated note text (missing '\"')"},
        {"piano 0 0 1 glide", "glide needs an offset"},
        {"piano 0 0 1 glide up", "invalid number for glide: 'up'"},
        {"piano 0 0 1 volume", "volume needs a value"},
        {"piano 0 0 1 vol-ramp", "vol-ramp needs a target factor"},
        {"piano 0 0 1 pan", "pan needs a value"},
        {"piano 0 0 1 pan 1.5", "pan must be between -1 and 1, got '1.5'"},
        {"piano 0 0 1 pan left", "invalid number for pan: 'left'"},
        {"piano 0 0 1 clip", "clip needs a start in seconds"},
        {"piano 0 0 1 clip -1", "clip needs a start of at least 0 and an end after it"},
        {"piano 0 0 1 clip 0.5 0.2", "clip needs a start of at least 0 and an end after it"},
        {"piano 0 0 1 arpeggio rate 3", "arpeggio needs an offset"},
        {"piano 0 0 1 arpeggio 0 4", "arpeggio needs 'rate <steps per second>'"},
        {"piano 0 0 1 arpeggio 0 4 volume 1", "arpeggio needs 'rate <steps per second>'"},
        {"piano 0 0 1 arpeggio 0 rate", "arpeggio rate needs a value"},
        {"piano 0 0 1 chord", "chord needs at least one offset"},
        {"piano 0 0 1 repeat", "repeat needs a count"},
        {"piano 0 0 1 repeat 0", "invalid repeat count '0'"},
        {"piano 0 0 1 repeat 2.5", "invalid repeat count '2.5'"},
        {"piano 0 0 1 repeat 99999999999", "invalid repeat count '99999999999'"},
        {"piano 0 0 1 loud", "unexpected note token 'loud'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_error_of(entry_document("Layers", c.line)),
                  std::string("line 3: line 1: ") + c.message)
            << c.line;
    }
}

// The limit is inclusive: 128 offsets are read, and one more refuses the line.
TEST(ReaderLayer, ChordsHoldAtMostTheirLimitOfOffsets) {
    std::string chord = "piano 0 0 1 chord";
    // The offsets wrap around after 23, so values repeat many times. The full count expected below
    // shows that repeated offsets are kept and count towards the limit.
    for (std::size_t i = 0; i < track::max_chord_offsets; ++i)
        chord += " " + std::to_string(i % 24);
    // at(0) throws if the layer has no note, where [0] would be undefined behaviour.
    EXPECT_EQ(layer_of(chord).notes.at(0).chord.size(), track::max_chord_offsets);
    EXPECT_EQ(parse_error_of(entry_document("Layers", chord + " 3")),
              "line 3: line 1: a chord holds at most 128 offsets");
}

// A huge bad token is quoted shortened, whichever message quotes it.
TEST(ReaderLayer, LongTokensAreQuotedShortened) {
    // Five million characters make it plain if a message were to carry the whole token.
    const std::string huge(5'000'000, 'x');
    // The shortened form is the first excerpt_chars characters followed by an ellipsis, which
    // marks that something was cut.
    const std::string shown = std::string(track::excerpt_chars, 'x') + "…";
    struct Case {
        std::string line;
        std::string message;
    };
    // The long token is put in the place of an option, a number, an effect name, a directive name
    // and an out-of-range value, because these messages are worded separately. In the swing case
    // the leading 1 uses up one of the shown characters, which leaves excerpt_chars - 1 zeros.
    const Case cases[] = {
        {"piano 0 0 1 " + huge, "unexpected note token '" + shown + "'"},
        {"piano " + huge + " 0 1", "invalid number for start: '" + shown + "'"},
        {"@effect " + huge, "unknown effect '" + shown + "'"},
        {"@" + huge + " 1", "unknown layer directive '" + shown + "'"},
        {"@swing 1" + std::string(5'000'000, '0'), "swing amount 1" +
                                                       std::string(track::excerpt_chars - 1, '0') +
                                                       "… must lie strictly between -1 and 1"},
    };
    for (const Case& c : cases) {
        // A failure prints the start of the expected message and not the line, which would flood
        // the output.
        EXPECT_EQ(parse_error_of(entry_document("Layers", c.line)), "line 3: line 1: " + c.message)
            << c.message.substr(0, 60);
    }
    // A cut never splits a character: "é" is two bytes.
    EXPECT_EQ(track::excerpt(std::string(39, 'a') + "é" + "tail"), std::string(39, 'a') + "…");
    // A text within the limit comes back unchanged, without an ellipsis.
    EXPECT_EQ(track::excerpt("short"), "short");
}

// Unlike the structure errors above, these lines have a fitting line before them and fail on their
// own content, so the message also carries the line within the entry.
TEST(ReaderLayer, IndentedLineErrors) {
    struct Case {
        const char* line;
        const char* message;
    };
    // A curve below a note obeys the same rules as a wave: x stays within 0 to 1 and does not step
    // back, though equal values are allowed.
    const Case note_cases[] = {
        {"  pitch", "note curve needs points"},
        {"  volume 0 1, 2 1", "wave x must be within 0..=1"},
        {"  pitch 0.5 0, 0.2 1", "wave vertices must run in non-decreasing x"},
    };
    for (const Case& c : note_cases) {
        EXPECT_EQ(parse_error_of(entry_document("Layers", std::string("piano 0 0 1\n") + c.line)),
                  std::string("line 4: line 2: ") + c.message)
            << c.line;
    }
    // Placed under a motif line, since 'note' and 'trim' need a placement above them. An index
    // must be a whole number, override text must be in quotes, and options of the placement line
    // such as 'transpose' are refused in the indented form.
    const Case override_cases[] = {
        {"  note", "note override needs an index"},
        {"  note first pitch 1", "invalid index for note index: 'first'"},
        {"  note 0 colour 1", "unknown override field 'colour'"},
        {"  note 0 pitch", "override 'pitch' needs a value"},
        {"  note 0 pitch-curve", "override 'pitch-curve' needs a value"},
        {"  note 0 text hello", "override text must be quoted"},
        {"  note 0 volume x", "invalid number for volume: 'x'"},
        {"  note 0 duration -1", "override duration must not be negative, got '-1'"},
        {"  trim 1", "trim needs <from> <count>"},
        {"  trim 1 2 3", "trim takes only <from> <count>"},
        {"  trim a 2", "invalid index for trim from: 'a'"},
        {"  trim 1 b", "invalid index for trim count: 'b'"},
        {"  transpose 3", "placement override must be 'note' or 'trim', got 'transpose'"},
    };
    for (const Case& c : override_cases) {
        EXPECT_EQ(
            parse_error_of(entry_document("Layers", std::string("motif riff 0 lead\n") + c.line)),
            std::string("line 4: line 2: ") + c.message)
            << c.line;
    }
}

}  // namespace
}  // namespace velorin
