// Samples, tunings, scales and the section set of a track document.
#include <gtest/gtest.h>

#include <cmath>

#include "reader_support.hpp"

namespace velorin {
namespace {

using test::entry_document;
using test::parse_error_of;

// entry_document puts the body under an entry named e in the titled section, hence the lookup of
// e. The lines alternate between the '@' and the bare spelling of a key to show that both reach
// the sample, and the one fade line fills fade_in and fade_out in the order written.
TEST(ReaderSample, AllKeysWithAndWithoutAt) {
    const TrackDocument document = test::parsed(entry_document("Samples",
                                                               "@file \"pads/warm pad.wav\"\n"
                                                               "trim 0.5..2\n"
                                                               "@stretch 1.5\n"
                                                               "reverse\n"
                                                               "@gain 0.8\n"
                                                               "fade 0.01 0.2\n"
                                                               "@loop 0.6..1.8\n"));
    const Sample* sample = document.sections.samples.get("e");
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run
    // when the entry is absent.
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->file, "pads/warm pad.wav");
    EXPECT_EQ(sample->trim, (SampleTrim{0.5f, 2.0f}));
    EXPECT_FLOAT_EQ(sample->stretch, 1.5f);
    EXPECT_TRUE(sample->reverse);
    EXPECT_FLOAT_EQ(sample->gain, 0.8f);
    EXPECT_FLOAT_EQ(sample->fade_in, 0.01f);
    EXPECT_FLOAT_EQ(sample->fade_out, 0.2f);
    EXPECT_EQ(sample->loop, (SampleLoop{0.6f, 1.8f}));

    // A trim may leave out its end: '1..' gives start 1 and no end value. A loop may not, as the
    // error table refuses 'loop 1..'. Stretch stays at 1 when no line sets it.
    const TrackDocument open =
        test::parsed(entry_document("Samples", "file \"a.wav\"\ntrim 1..\n"));
    EXPECT_EQ(open.sections.samples.get("e")->trim, (SampleTrim{1.0f, std::nullopt}));
    EXPECT_FLOAT_EQ(open.sections.samples.get("e")->stretch, 1.0f);
}

TEST(ReaderSample, Errors) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Messages are listed without their position prefix, which the loop adds. Edges matter here:
    // 'loop 2..2' fails because the end must lie after the start, and 'fade 0' reports the absent
    // second length as an empty number instead of falling back to a default.
    const Case cases[] = {
        {"file pad.wav", "file needs a quoted path: @file \"pad.wav\""},
        {"file \"pad.wav", "file needs a quoted path: @file \"pad.wav\""},
        {"file \"pad.wav\" now", "unexpected token 'now' after file"},
        {"trim", "trim needs '<start>..[<end>]' in seconds"},
        {"trim 1", "trim must be '<start>..[<end>]'"},
        {"trim -1..2", "trim start must not be negative"},
        {"trim 2..1", "trim must end after it starts"},
        {"trim a..1", "invalid number for trim start: 'a'"},
        {"trim 0..b", "invalid number for trim end: 'b'"},
        {"trim 0..1 2", "unexpected token '2' after trim"},
        {"stretch 0", "stretch must be a positive factor"},
        {"stretch", "stretch must be a positive factor"},
        {"reverse yes", "unexpected token 'yes' after reverse"},
        {"gain x", "invalid number for gain: 'x'"},
        {"fade -1 0", "fade lengths must not be negative"},
        {"fade 0", "invalid number for fade out: ''"},
        {"loop", "loop needs '<start>..<end>' in seconds"},
        {"loop 1", "loop must be '<start>..<end>'"},
        {"loop 1..", "loop must be '<start>..<end>'"},
        {"loop -1..2", "loop start must not be negative"},
        {"loop 2..2", "loop must end after it starts"},
        {"pitch 3", "unknown sample parameter 'pitch'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_error_of(entry_document("Samples", c.line)),
                  std::string("line 3: line 1: ") + c.message)
            << c.line;
    }
    // The gain line itself is valid, so the missing file is what gets reported. Cases such as
    // 'gain x' name no file either, yet report their own fault, so a bad line must win over this
    // check on the whole entry.
    EXPECT_EQ(parse_error_of(entry_document("Samples", "gain 0.5")),
              "line 3: line 1: a sample needs 'file \"<path>\"'");
}

// Returns a copy because the pointer leads into a document that dies with this call. An absent
// entry yields a default Tuning instead of a null dereference.
Tuning tuning_of(std::string_view body) {
    const TrackDocument document = test::parsed(entry_document("Tunings", body));
    const Tuning* tuning = document.sections.tunings.get("e");
    return tuning ? *tuning : Tuning{};
}

TEST(ReaderTuning, RatiosAreNormalised) {
    EXPECT_EQ(tuning_of("1\n9/8\n5/4").steps, (std::vector<float>{1.0f, 1.125f, 1.25f}));
    // Steps are relative to the first ratio: 2 and 3 become 2/2 = 1 and 3/2 = 1.5.
    EXPECT_EQ(tuning_of("2\n3").steps, (std::vector<float>{1.0f, 1.5f}));
    EXPECT_EQ(tuning_of("1 6/5 3/2").steps, (std::vector<float>{1.0f, 1.2f, 1.5f}));
    // The period is not listed as a step of its own, so 'equal 13' gives 13 steps and not 14.
    const Tuning tritave = tuning_of("period 3\nequal 13");
    EXPECT_FLOAT_EQ(tritave.period, 3.0f);
    EXPECT_EQ(tritave.steps.size(), 13u);
    EXPECT_FLOAT_EQ(tuning_of("1 5/4").period, 2.0f);
    // A period without ratios still leaves a usable tuning with the single step 1.
    const Tuning only_period = tuning_of("period 3/2");
    EXPECT_EQ(only_period.steps, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(only_period.period, 1.5f);
    // In the mixed case below, 'equal 2' drops 1 and 5/4 and divides the default period of 2 into
    // 2^(0/2) = 1 and 2^(1/2), about 1.414. The 3/2 that follows becomes the third step.
    EXPECT_EQ(tuning_of("equal 12"), Tuning::standard());
    // `equal` replaces the ratios read so far; later ratios are appended.
    EXPECT_EQ(tuning_of("1 5/4\nequal 2\n3/2").steps,
              (std::vector<float>{1.0f, std::sqrt(2.0f), 1.5f}));
}

TEST(ReaderTuning, Errors) {
    struct Case {
        const char* line;
        const char* message;
    };
    // 4294967296 is 2^32, one more than an unsigned 32-bit count can hold, and must be refused
    // rather than wrap to 0.
    const Case cases[] = {
        {"period", "period needs a ratio"},
        {"period 0", "period must be a positive ratio, got '0'"},
        {"equal", "equal needs a step count"},
        {"equal 1.5", "invalid step count '1.5'"},
        {"equal 4294967296", "invalid step count '4294967296'"},
        {"1 x", "invalid number for ratio: 'x'"},
        {"3/0", "ratio has zero denominator"},
        {"0 1", "a tuning step must be a positive ratio, got '0'"},
        {"-2", "a tuning step must be a positive ratio, got '-2'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_error_of(entry_document("Tunings", c.line)),
                  std::string("line 3: line 1: ") + c.message)
            << c.line;
    }
}

TEST(ReaderScale, CountingNumbersOnly) {
    // The blank line does not end the entry: slots from both lines join into one list.
    const TrackDocument document = test::parsed(entry_document("Scales", "0 2 4\n\n5 7 9 11"));
    EXPECT_EQ(document.sections.scales.get("e")->slots,
              (std::vector<std::uint32_t>{0, 2, 4, 5, 7, 9, 11}));
    // The leading 0 is a valid slot, so the message has to name the second token. '+3' is refused
    // despite its whole value, and 99999999999 because it does not fit the 32-bit slots.
    for (const char* bad : {"4.5", "+3", "-1", "x", "99999999999"}) {
        EXPECT_EQ(parse_error_of(entry_document("Scales", std::string("0 ") + bad)),
                  std::string("line 3: line 1: '") + bad +
                      "' is not a slot index: a scale selects whole slots of its tuning's grid, "
                      "written as "
                      "counting numbers")
            << bad;
    }
}

// The lower-case 'sounds' block goes to the unknown list, so its entry b is not among the sounds.
// Repeated blocks with a known title add to the same list, which leaves a and c in document order.
TEST(TrackSectionsSet, TitlesAreExactAndKeptInOrder) {
    const TrackDocument document = test::parsed(
        "# Sounds\n## a\nsine 1\n"
        "# Layers\n## main\npiano 0 0 1\n"
        "# sounds\n## b\nsine 1\n"
        "# Sounds\n## c\nsaw 1\n"
        "# Layers\n## fill\npiano 4 0 1\n");
    ASSERT_EQ(document.sections.sounds.entries.size(), 2u);
    EXPECT_EQ(document.sections.sounds.entries[0].name, "a");
    EXPECT_EQ(document.sections.sounds.entries[1].name, "c");
    EXPECT_EQ(document.sections.layers.get("main")->name, "main");
    EXPECT_EQ(document.sections.layers.get("fill")->name, "fill");  // a second Layers block
    ASSERT_EQ(document.unknown.size(), 1u);
    EXPECT_EQ(document.unknown[0].name, "sounds");

    const TrackSections sections;
    std::vector<std::string> titles;
    // lists() returns a tuple, and the comma fold visits it from left to right, so the titles come
    // out in tuple order. Adding or moving a section means changing the expected list too.
    std::apply([&](const auto&... list) { (titles.push_back(list.title), ...); }, sections.lists());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Songs", "Layers", "Sounds", "Samples", "Tunings", "Scales",
                                        "Waves", "Subtitles", "Motifs", "Snapshots", "Reverb"}));
}

TEST(TrackSectionsSet, RenamedLayersKeepTheirName) {
    TrackDocument importer = test::parsed("# Layers\n## beat\nkick 0 0 1\n");
    TrackDocument imported =
        test::parsed("# Layers\n## beat\nkick 0 0 1\n## fill\nsubtrack beat 0\n");
    // Both documents define beat, so the imported one is renamed in place with the given prefix.
    // The name stored in the layer and the subtrack reference in fill must follow, or the
    // reference would no longer lead to the renamed layer. The name fill does not collide and
    // stays as it is.
    importer.sections.qualify_collisions(imported.sections, "Drums");
    const Layer* renamed = imported.sections.layers.get("Drums::beat");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->name, "Drums::beat");
    EXPECT_EQ(imported.sections.layers.get("fill")->subtracks[0].layer, "Drums::beat");
}

}  // namespace
}  // namespace velorin
