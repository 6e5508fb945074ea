// Song blocks and the other song-level sections: directives, jump clauses
// and their error texts.
#include <gtest/gtest.h>

#include <cmath>

#include "song/track/format/codecs.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/multisong/motif.hpp"
#include "song/track/multisong/sections.hpp"
#include "song/track/multisong/song.hpp"

namespace velorin {
namespace {

// Blank lines are kept as entries, since the line numbers in the expected errors count them.
Lines lines_of(std::string_view text) {
    Lines lines;
    for (auto line : split_lines(text)) lines.emplace_back(line);
    return lines;
}

// The entry-relative line and message of an entry error.
std::pair<std::size_t, std::string> line_message(const ParseError& error) {
    const AnyError* inner = error.inner();
    if (inner == nullptr) return {0, "not a line error: " + error.display()};
    const auto* track_error = inner->get_if<track::TrackError>();
    if (track_error == nullptr) return {0, "not a track error: " + error.display()};
    const auto* line = track_error->get_if<track::TrackError::Line>();
    if (line == nullptr) return {0, "not a Line error: " + error.display()};
    // The outer error and the track error inside it both carry the line, and they must agree.
    EXPECT_EQ(error.line(), line->line);
    return {line->line, line->message};
}

// The expectation is non-fatal because a function that returns a value cannot use ASSERT. A failed
// parse therefore falls back to a default Song, so callers never dereference an empty result.
Song song(std::string_view text) {
    auto parsed = SectionCodec<Song>::parse(lines_of(text));
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().display());
    return parsed ? *parsed : Song{};
}

TEST(SongBlock, Tempo) {
    // A single value is a ramp whose two ends are equal, and the leading '@' is optional.
    EXPECT_EQ(song("tempo 90").tempo.value, (SongTempo{TempoRamp{90, 90}}.value));
    EXPECT_EQ(song("@tempo 90 120").tempo.value, (SongTempo{TempoRamp{90, 120}}.value));
    // A comma turns the directive into a map of points. The second point names no curve and gets
    // kEase.
    const Song map = song("tempo 0 90 linear, 16 120");
    ASSERT_TRUE(map.tempo.is_map());
    EXPECT_EQ(std::get<std::vector<WavePoint>>(map.tempo.value),
              (std::vector<WavePoint>{{0, 90, kLinear}, {16, 120, kEase}}));

    const Song bound = song("tempo param speed 2");
    ASSERT_TRUE(bound.tempo_binding);
    EXPECT_EQ(bound.tempo_binding->param, "speed");
    EXPECT_EQ(bound.tempo_binding->scale, 2.0f);
    // Without a scale the parameter value is multiplied by 1.
    EXPECT_EQ(song("tempo param speed").tempo_binding->scale, 1.0f);
    // A binding keeps the stated tempo; a later ramp removes the binding.
    const Song kept = song("tempo 100\ntempo param speed");
    EXPECT_EQ(kept.tempo.value, (SongTempo{TempoRamp{100, 100}}.value));
    EXPECT_FALSE(song("tempo param speed\ntempo 100").tempo_binding);
}

TEST(SongBlock, Directives) {
    // Exercises optional parts and repeats: the signature's beat unit falls back to 4, a param
    // without a default is 0, and the second 'param energy' replaces the first, leaving 0.7.
    const Song s = song(
        "  @signature 3\n"
        "\n"
        "length 64\n"
        "seed +42\n"
        "param energy 0.5\n"
        "param calm\n"
        "param energy 0.7\n"
        "layer drums\n"
        "layer lead  line\n"
        "marker 32 bridge\n"
        "marker 16 chorus\n");
    EXPECT_EQ(s.signature, (Signature{3, 4}));
    EXPECT_EQ(song("signature 7 8").signature, (Signature{7, 8}));
    EXPECT_EQ(s.length, 64.0f);
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.params,
              (std::map<std::string, float, std::less<>>{{"calm", 0.0f}, {"energy", 0.7f}}));
    // A layer name is the rest of the line, so its two inner spaces survive.
    EXPECT_EQ(s.layers, (std::vector<std::string>{"drums", "lead  line"}));
    // Markers come out ordered by beat, although the text gives 32 before 16.
    EXPECT_EQ(s.markers, (std::vector<Marker>{{"chorus", 16}, {"bridge", 32}}));
}

TEST(SongBlock, Jumps) {
    // The bytes c3 97 are the UTF-8 multiplication sign. The literal is broken after them because
    // a hex escape takes as many hex digits as follow, so a '1' directly after \x97 would become
    // part of the escape.
    const Song s = song(
        "jump main\n"
        "jump outro 8 tempo 140 via fill sound snare if energy >= 0.5\n"
        "jump main tempo \xc3\x97"
        "1.5\n"
        "jump main tempo *0.5 if plays < 3\n"
        "marker 16 chorus\n"
        "jump-at chorus main\n"
        "jump-at 12.5 bridge if random < 0.25\n");
    ASSERT_EQ(s.jumps.size(), 4u);
    // Skip, tempo, transition and condition are optional and stay empty when the line gives just a
    // target.
    EXPECT_EQ(s.jumps[0], (Jump{"main", {}, {}, {}, {}}));
    EXPECT_EQ(s.jumps[1], (Jump{"outro", 8.0f, JumpTempo{JumpTempo::Kind::Absolute, 140},
                                JumpTransition{"fill", "snare"},
                                JumpCondition{"energy", Comparison::GreaterEqual, 0.5f}}));
    // A factor marked with the multiplication sign or '*' scales the tempo carried into the
    // target, while a bare number, as in jumps[1], is an absolute bpm.
    EXPECT_EQ(s.jumps[2].tempo, (JumpTempo{JumpTempo::Kind::Carry, 1.5f}));
    EXPECT_EQ(s.jumps[3].tempo, (JumpTempo{JumpTempo::Kind::Carry, 0.5f}));
    EXPECT_EQ(s.jumps[3].condition, (JumpCondition{"plays", Comparison::Less, 3.0f}));
    ASSERT_EQ(s.timed_jumps.size(), 2u);
    // A position is either a marker name or a beat. The name is looked up in the marker list when
    // beat_in is called, so 'chorus' gives 16, a plain 12.5 gives itself and an unknown name gives
    // nullopt.
    EXPECT_EQ(s.timed_jumps[0].at.beat_in(s.markers), 16.0f);
    EXPECT_EQ(s.timed_jumps[0].jump.target, "main");
    EXPECT_EQ(s.timed_jumps[1].at.beat_in(s.markers), 12.5f);
    EXPECT_EQ(song_position("nowhere").beat_in(s.markers), std::nullopt);
}

TEST(SongBlock, Errors) {
    // One refused text, the line it must be reported on, counted from 1, and the exact message.
    struct Case {
        const char* text;
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"tempo", 1, "@tempo needs a value or 'param <name>'"},
        {"tempo param", 1, "@tempo param needs a parameter name"},
        {"tempo 90 120 140", 1,
         "@tempo takes <start> [<end>]; a tempo map separates its points with commas"},
        {"tempo fast", 1, "invalid number for tempo: 'fast'"},
        {"tempo 90 x", 1, "invalid number for end tempo: 'x'"},
        {"tempo param s x", 1, "invalid number for tempo scale: 'x'"},
        // A tempo of 0 or below is refused as in a tempo map.
        {"tempo 0", 1, "tempo 0 must be a positive number of beats per minute"},
        {"tempo -120", 1, "tempo -120 must be a positive number of beats per minute"},
        {"tempo 90 -0", 1, "end tempo -0 must be a positive number of beats per minute"},
        {"tempo 0 90, -1 100", 1, "tempo map points need a beat ≥ 0 and a bpm > 0"},
        {"tempo 0 90, 4 0", 1, "tempo map points need a beat ≥ 0 and a bpm > 0"},
        {"tempo 0 90, 4", 1, "tempo map points need a beat ≥ 0 and a bpm > 0"},
        {"tempo 0 NaN, 4 90", 1, "invalid number for tempo map bpm: 'NaN'"},
        {"tempo inf", 1, "invalid number for tempo: 'inf'"},
        {"length NaN", 1, "invalid number for length: 'NaN'"},
        {"length 1e39", 1, "invalid number for length: '1e39'"},
        {"jump main tempo *inf", 1, "invalid number for jump tempo carry factor: 'inf'"},
        {"tempo 8 90, 4 100", 1, "tempo map beats must not decrease"},
        {"tempo 0 90 wobbly, 4 100", 1,
         "unknown curve 'wobbly' (expected linear, ease-in, ease-out or ease)"},
        {"signature", 1, "@signature needs <beats_per_bar> [beat_unit]"},
        {"signature 4 4 4", 1, "@signature takes only <beats_per_bar> [beat_unit]"},
        {"signature 0", 1, "invalid positive integer for beats_per_bar: '0'"},
        {"signature 4 -4", 1, "invalid positive integer for beat_unit: '-4'"},
        {"length long", 1, "invalid number for length: 'long'"},
        {"seed -1", 1, "invalid seed '-1'"},
        {"seed 1.5", 1, "invalid seed '1.5'"},
        {"param", 1, "@param needs a name"},
        {"param a 1 2", 1, "@param takes only <name> [default]"},
        {"param a b", 1, "invalid number for param default: 'b'"},
        {"marker", 1, "@marker needs a beat"},
        {"marker 16", 1, "@marker needs a name"},
        {"marker x chorus", 1, "invalid number for marker beat: 'x'"},
        {"marker 16 32", 1,
         "marker name '32' is a number, which a jump target could not tell apart from a beat"},
        {"marker 16 chorus\n\nmarker 32 chorus", 3,
         "marker 'chorus' is defined twice in this song"},
        {"jump", 1, "@jump needs a target"},
        {"jump main soon", 1, "invalid number for jump skip: 'soon'"},
        {"jump main 4 5", 1, "expected 'if', got '5'"},
        {"jump main tempo", 1, "jump 'tempo' needs a value"},
        {"jump main tempo fast", 1, "invalid number for jump tempo: 'fast'"},
        {"jump main tempo *x", 1, "invalid number for jump tempo carry factor: 'x'"},
        {"jump main via", 1, "jump 'via' needs a motif name"},
        {"jump main via fill", 1, "jump 'via' needs 'sound <name>'"},
        {"jump main via fill with snare", 1, "expected 'sound', got 'with'"},
        {"jump main via fill sound", 1, "jump 'via sound' needs a sound name"},
        {"jump main if", 1, "condition needs a source"},
        {"jump main if energy", 1, "condition needs a comparison"},
        {"jump main if energy =", 1, "unknown comparison '='"},
        {"jump main if energy >", 1, "condition needs a value"},
        {"jump main if plays > 1.5", 1, "plays condition needs a whole number, got '1.5'"},
        {"jump main if energy > high", 1, "invalid number for condition value: 'high'"},
        {"jump main if energy > 1 2", 1, "extra tokens after condition"},
        {"jump-at", 1, "@jump-at needs a beat or marker name"},
        {"jump-at 16", 1, "@jump-at needs a target"},
        {"jump-at 16 main x", 1, "invalid number for jump-at skip: 'x'"},
        {"jump-at 16 main via", 1, "jump-at 'via' needs a motif name"},
        {"@import std:drums", 1,
         "'import' (or '@import') belongs in the document header, not inside a song"},
        {"tempo 90\nbpm 90", 2, "unknown global directive 'bpm'"},
    };
    for (const Case& c : cases) {
        auto parsed = SectionCodec<Song>::parse(lines_of(c.text));
        // Stops the whole test when a text is accepted, because error() below may be called on a
        // failed parse only.
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(line_message(parsed.error()),
                  (std::pair<std::size_t, std::string>{c.line, c.message}))
            << c.text;
    }
}

TEST(SongBlock, RenamesItsReferences) {
    // The map goes from old name to new name. Layers, jump targets and both parts of a transition
    // are looked up in it; 'lead' and 'outro' have no entry and stay as they are.
    Song s = song("layer beat\njump intro via fill sound kick\njump-at 4 outro\nlayer lead");
    SectionCodec<Song>::rename_references(
        s, {{"beat", "X::beat"}, {"intro", "X::intro"}, {"fill", "X::fill"}, {"kick", "X::kick"}});
    EXPECT_EQ(s.layers, (std::vector<std::string>{"X::beat", "lead"}));
    EXPECT_EQ(s.jumps[0].target, "X::intro");
    EXPECT_EQ(s.jumps[0].transition, (JumpTransition{"X::fill", "X::kick"}));
    EXPECT_EQ(s.timed_jumps[0].jump.target, "outro");
}

TEST(SongBlock, WritesWhatItReads) {
    // The text is already in the writer's own form, which makes an exact comparison possible: '@'
    // on each directive, directives in the writer's order, the multiplication sign rather than '*'
    // for a carried tempo, and no curve word on a point with the default ease.
    const char* text =
        "@tempo 0 90 linear, 16 120\n"
        "@signature 3 4\n"
        "@seed 7\n"
        "@param a 0.25\n"
        "@length 32\n"
        "@layer drums\n"
        "@marker 8 verse\n"
        "@jump outro 4 tempo \xc3\x97"
        "1.5 via fill sound snare if plays >= 2\n"
        "@jump-at verse main tempo 100\n";
    std::string out;
    SectionCodec<Song>::serialize(out, song(text));
    EXPECT_EQ(out, text);
    // Equal text alone could hide a field that the writer drops, so the songs are compared as
    // well.
    EXPECT_EQ(song(out), song(text));
}

TEST(MotifBlock, NotesAndCurves) {
    auto motif =
        SectionCodec<Motif>::parse(lines_of("0 0 1\n  pitch 0 0, 1 2\n1 4 0.5 volume 0.5\n"));
    ASSERT_TRUE(motif.has_value()) << motif.error().display();
    ASSERT_EQ(motif->notes.size(), 2u);
    EXPECT_EQ(motif->notes[0].sound, "");
    EXPECT_FLOAT_EQ(motif->notes[0].duration(), 1.0f);
    EXPECT_FALSE(motif->notes[0].pitch_curve().empty());
    EXPECT_EQ(motif->notes[1].volume, 0.5f);

    // The writer may lay the text out differently here, so the check is that reading it back gives
    // an equal motif.
    std::string out;
    SectionCodec<Motif>::serialize(out, *motif);
    auto again = SectionCodec<Motif>::parse(lines_of(out));
    ASSERT_TRUE(again.has_value()) << out;
    EXPECT_EQ(*again, *motif);

    // A null message marks a text that must parse, which here is the empty motif.
    struct Case {
        const char* text;
        std::size_t line;
        const char* message;
    };
    const Case cases[] = {
        {"  pitch 0 0, 1 2", 1, "indented curve without a preceding motif note"},
        {"0 0 1\n  note 1 pitch 2", 2, "indented motif line must be a 'pitch'/'volume' curve"},
        {"", 0, nullptr},
        {"0", 1, "motif note needs pitch"},
        {"0 0", 1, "motif note needs duration"},
        {"0 0 1 wobble", 1, "unexpected note token 'wobble'"},
    };
    for (const Case& c : cases) {
        auto parsed = SectionCodec<Motif>::parse(lines_of(c.text));
        // This check has to come first: the steps below need a failed parse and would build a
        // std::string from the null message.
        if (c.message == nullptr) {
            EXPECT_TRUE(parsed.has_value()) << c.text;
            continue;
        }
        ASSERT_FALSE(parsed.has_value()) << c.text;
        EXPECT_EQ(line_message(parsed.error()),
                  (std::pair<std::size_t, std::string>{c.line, c.message}))
            << c.text;
    }
}

TEST(SmallSections, ReadTheirLines) {
    // Blank lines are skipped, and for a repeated parameter the last value stands.
    auto snapshot = SectionCodec<Snapshot>::parse(lines_of("energy 0.5\n\ncalm 1\nenergy 0.75"));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->values,
              (std::map<std::string, float, std::less<>>{{"calm", 1}, {"energy", 0.75f}}));

    // Subtitles are ordered by beat, and the two at beat 8 keep their order in the text. Spaces
    // around the words are trimmed, and a beat alone gives an empty text.
    auto subtitles =
        SectionCodec<SubtitleTrack>::parse(lines_of("8 second\n0   first words  \n8 third\n4"));
    ASSERT_TRUE(subtitles);
    EXPECT_EQ(subtitles->subtitles,
              (std::vector<Subtitle>{{0, "first words"}, {4, ""}, {8, "second"}, {8, "third"}}));

    // A vertex without a curve word gets kEase.
    auto wave = SectionCodec<Wave>::parse(lines_of("0 0\n0.5 1 linear\n1 0"));
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->points,
              (std::vector<WavePoint>{{0, 0, kEase}, {0.5f, 1, kLinear}, {1, 0, kEase}}));

    // Out-of-range preset values are pulled into range instead of refused: 2 becomes 1, and -1 and
    // -0.5 become 0. The 0.7 is the default of the one field this text leaves out.
    auto reverb = SectionCodec<ReverbPreset>::parse(lines_of("room_size 2\nmix -1\npredelay -0.5"));
    ASSERT_TRUE(reverb);
    EXPECT_EQ(*reverb, (ReverbPreset{1.0f, 0.7f, 0.0f, 0.0f}));
    EXPECT_EQ(*SectionCodec<ReverbPreset>::parse({}), ReverbPreset{});
}

template <class T>
std::pair<std::size_t, std::string> error_of(std::string_view text) {
    auto parsed = SectionCodec<T>::parse(lines_of(text));
    if (parsed) return {0, "parsed"};
    return line_message(parsed.error());
}

TEST(SmallSections, Errors) {
    using Result = std::pair<std::size_t, std::string>;
    // The extra parentheses around Result{...} keep the comma inside one macro argument, since the
    // preprocessor does not treat braces as grouping.
    EXPECT_EQ(error_of<Snapshot>("energy"), (Result{1, "snapshot entry needs '<param> <value>'"}));
    EXPECT_EQ(error_of<Snapshot>("a 1\nenergy high"), (Result{2, "invalid snapshot value 'high'"}));
    EXPECT_EQ(error_of<SubtitleTrack>("soon hello"),
              (Result{1, "invalid number for subtitle beat: 'soon'"}));
    EXPECT_EQ(error_of<Wave>("0 0\n1.5 1"), (Result{2, "wave x must be within 0..=1"}));
    EXPECT_EQ(error_of<Wave>("0.5 0\n0.25 1"),
              (Result{2, "wave vertices must run in non-decreasing x"}));
    EXPECT_EQ(error_of<Wave>("0.5"),
              (Result{1, "wave vertex needs '<x> <y>' plus an optional curve"}));
    // An unknown key or a value that is no finite number is refused, in contrast to a finite value
    // out of range, which is clamped.
    EXPECT_EQ(error_of<ReverbPreset>("size 1"), (Result{1, "unknown reverb key 'size'"}));
    EXPECT_EQ(error_of<ReverbPreset>("mix lots"), (Result{1, "invalid reverb value 'lots'"}));
    EXPECT_EQ(error_of<ReverbPreset>("predelay inf"), (Result{1, "invalid reverb value 'inf'"}));
    EXPECT_EQ(error_of<Wave>("0 NaN"), (Result{1, "invalid number for wave y: 'NaN'"}));
}

}  // namespace
}  // namespace velorin
