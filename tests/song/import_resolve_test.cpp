// Resolving imports: merging, aliases, nested errors, cycles and the
// built-in banks, from in-memory sources and from files.
#include "document/import_resolve.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "song/track/multisong/program.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

// The song names a layer `beat` that it does not define. Sources built on it still load when no
// import supplies one, so the tests can use it wherever they only need an entry song.
const std::string song_block = "# Songs\n\n## main\nlayer beat\n";

// The first source is the entry, so `sources` must not be empty. The others only come in when an
// import names them.
std::expected<SongProgram, ParseError> from(std::vector<NamedSource> sources) {
    const std::string entry = sources.front().first;
    return SongProgram::from_sources(entry, sources);
}

// Names come in the merged document's order: the song's own sounds first, then those of the
// imports as they were loaded. The tests compare whole lists, so they check order and duplicates
// as well as presence.
std::vector<std::string> sound_names(const SongProgram& program) {
    std::vector<std::string> names;
    for (const auto& entry : program.document.sections.sounds.entries) names.push_back(entry.name);
    return names;
}

// The order is part of the expectation, since the whole vector is compared. A sound added to,
// moved in or dropped from the banks behind `std:instruments` has to be changed here too, along
// with the counts in the tests below.
const std::vector<std::string> instrument_sounds{
    "lead",      "marimba", "glock",    "pluck",    "pad",      "bass",  "drone",
    "reed",      "flute",   "sax",      "piano",    "panflute", "horn",  "strings",
    "timpani",   "pulse1",  "pulse2",   "tri_bass", "blip",     "arp",   "lead_saw",
    "noise_hit", "kick",    "tom",      "snare",    "clap",     "rim",   "hihat",
    "openhat",   "pulse",   "grit",     "stab",     "razor",    "ping",  "boom",
    "riser",     "koto",    "shamisen", "shaku",    "furin",    "taiko",
};

TEST(ImportBanks, InstrumentsGiveTheFortyOneSoundsInOrder) {
    auto program = from({{"song.track", "@import std:instruments\n\n" + song_block}});
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program), instrument_sounds);
    // `std:instruments` pulls in other banks, and a sound's origin is the bank that defines it,
    // not the one the song asked for.
    EXPECT_EQ(program->document.sections.sounds.entries.front().origin, "std:orchestral");
    EXPECT_EQ(program->document.sections.sounds.entries.back().origin, "std:japanese");
}

// The drum bank is reached three ways: through `std:instruments`, by its own `@import` line and
// from the `# Imports` section. It must still add its sounds once.
TEST(ImportBanks, OwnSoundsWinAndBanksLoadOnce) {
    auto program =
        from({{"song.track",
               "@import std:instruments\n@import std:drums\n@import std:drums-soft\n\n" +
                   song_block + "\n# Sounds\n\n## piano\ntriangle 1\n\n# Imports\n\nstd:drums\n"}});
    ASSERT_TRUE(program) << program.error().display();
    const auto names = sound_names(*program);
    // One own `piano`, the 41 instruments less the `piano` it displaces, and the 7 sounds of the
    // soft kit. The repeated `std:drums` adds nothing.
    ASSERT_EQ(names.size(), 1u + 40u + 7u);
    EXPECT_EQ(names.front(), "piano");
    EXPECT_EQ(std::count(names.begin(), names.end(), "piano"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "kick"), 1);
    EXPECT_EQ(names.back(), "openhat_soft");
    const auto& piano = program->document.sections.sounds.entries.front();
    // A sound written in the song itself has no origin. Together with the triangle harmonic this
    // shows that the entry kept is the song's and not the bank's.
    EXPECT_FALSE(piano.origin.has_value());
    ASSERT_EQ(piano.value.harmonics.size(), 1u);
    EXPECT_EQ(piano.value.harmonics[0].waveform, "triangle");
}

TEST(ImportBanks, InstrumentsDoNotHoldTheSoftKit) {
    auto program = from({{"song.track", "@import std:instruments\n" + song_block}});
    ASSERT_TRUE(program);
    EXPECT_EQ(program->resolve_sound("kick_soft"), nullptr);
    EXPECT_NE(program->resolve_sound("kick"), nullptr);
}

// The bank refers to `kick` in three places: a layer note, a motif placement and the transition of
// a song's jump. A rename has to reach them all, while `hat`, `beat` and `fill` collide with
// nothing and keep their names.
TEST(ImportMerge, FirstWinsAndAliasesRenameReferences) {
    const std::string bank =
        "# Songs\n\n## groove\nlayer beat\njump groove via fill sound kick\n\n"
        "# Layers\n\n## beat\nkick 0 0 1\nhat 1 0 1\nmotif fill 2 kick\n\n"
        "# Sounds\n\n## kick\nsine 1\n\n## hat\nsaw 1\n\n"
        "# Motifs\n\n## fill\n0 0 1\n";
    const std::string own = "# Sounds\n\n## kick\ntriangle 1\n";

    // Without an alias the bank's colliding `kick` is dropped, so the bank's layer now plays the
    // song's triangle `kick`. The entry stays `main` although the bank brings a song of its own.
    auto plain = from(
        {{"song.track", "@import bank.track\n" + song_block + "\n" + own}, {"bank.track", bank}});
    ASSERT_TRUE(plain) << plain.error().display();
    EXPECT_EQ(sound_names(*plain), (std::vector<std::string>{"kick", "hat"}));
    EXPECT_EQ(plain->resolve_sound("kick")->harmonics[0].waveform, "triangle");
    EXPECT_EQ(plain->entry, "main");
    EXPECT_EQ(plain->resolve_layer("beat")->notes[0].sound, "kick");

    auto aliased = from({{"song.track", "@import bank.track as Drums\n" + song_block + "\n" + own},
                         {"bank.track", bank}});
    ASSERT_TRUE(aliased) << aliased.error().display();
    // With an alias the bank's `kick` is kept under a prefixed name, in the place it had in the
    // bank, before `hat`.
    EXPECT_EQ(sound_names(*aliased), (std::vector<std::string>{"kick", "Drums::kick", "hat"}));
    // Only the colliding sound is renamed; the bank's layer now plays it.
    const Layer* beat = aliased->resolve_layer("beat");
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->notes[0].sound, "Drums::kick");
    EXPECT_EQ(beat->notes[1].sound, "hat");
    EXPECT_EQ(beat->motifs[0].sound, "Drums::kick");
    const Song* groove = aliased->resolve_song("groove");
    ASSERT_NE(groove, nullptr);
    EXPECT_EQ(groove->jumps[0].transition->sound, "Drums::kick");
    EXPECT_EQ(groove->layers, std::vector<std::string>{"beat"});
    EXPECT_EQ(aliased->entry, "main");

    // A colliding layer is renamed with every placement and song that uses it.
    auto layers = from({{"song.track", "# Imports\n\nbank.track as B\n\n" + song_block +
                                           "\n# Layers\n\n## beat\n"},
                        {"bank.track", bank}});
    ASSERT_TRUE(layers) << layers.error().display();
    EXPECT_EQ(layers->resolve_song("groove")->layers, std::vector<std::string>{"B::beat"});
    EXPECT_NE(layers->resolve_layer("B::beat"), nullptr);
    // The layer carries its name twice, as the key of its entry and in its value, and both must be
    // renamed.
    EXPECT_EQ(layers->resolve_layer("B::beat")->name, "B::beat");
}

// `b.track` imports the entry again. The load has to end, with the sounds of both sources present
// once and the entry's first.
TEST(ImportMerge, CyclesLoadOnce) {
    auto program =
        from({{"a.track", "@import b.track\n" + song_block + "\n# Sounds\n\n## a\nsine 1\n"},
              {"b.track", "@import a.track\n@import dir/b.track\n# Sounds\n\n## b\nsine 1\n"}});
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program), (std::vector<std::string>{"a", "b"}));
}

TEST(ImportMerge, NestedErrorsNameEveryImport) {
    auto program = from({{"a.track", "@import b.track\n" + song_block},
                         {"b.track", "@import c.track\n"},
                         {"c.track", "# Sounds\n\n## bad\nsine\n"}});
    ASSERT_FALSE(program);
    EXPECT_EQ(program.error().display(),
              "in import b.track: in import c.track: line 4: line 1: missing weight for 'sine'");
}

// In-memory loading passes over an unknown `std:` bank just as it does a missing source. Loading
// from a file treats the bank as an error, see UnknownStdBankFailsAfterTheRest.
TEST(ImportMerge, UnknownSourcesAreSkipped) {
    auto program = from({{"a.track", "@import nowhere.track\n@import std:nothing\n" + song_block}});
    ASSERT_TRUE(program) << program.error().display();
}

// The sound line stands under `# Sounds` but before any `##` heading. Unlike the nested errors
// above, this message comes without an `in import` prefix or a line number.
TEST(ImportMerge, StrayLinesOfImportsFailTheLoad) {
    auto program = from(
        {{"a.track", "@import b.track\n" + song_block}, {"b.track", "# Sounds\n\nkick: sine 1\n"}});
    ASSERT_FALSE(program);
    EXPECT_EQ(program.error().display(),
              "the pre-0.20 one-line sound syntax was replaced by a '## kick' block, one harmonic "
              "per line and "
              "every setting as its own line");
}

// A chain of in-memory sources c0 -> c1 -> ... -> c{length - 1}, each with one
// sound of its own name; the entry imports c0.
std::vector<NamedSource> import_chain(std::size_t length, const std::string& last = "") {
    std::vector<NamedSource> sources{{"song.track", "@import c0.track\n" + song_block}};
    for (std::size_t i = 0; i < length; ++i) {
        // `last` takes the place of the `@import` line in the final source, ahead of that source's
        // own sound. A faulty block passed there is therefore met first, at the top of the text.
        std::string text = i + 1 < length ? fmt::format("@import c{}.track\n", i + 1) : last;
        text += fmt::format("# Sounds\n\n## c{}\nsine 1\n", i);
        sources.emplace_back(fmt::format("c{}.track", i), std::move(text));
    }
    return sources;
}

// The load goes a, b, d, c: `d.track` has already brought in `c.track` when the entry's second
// import asks for it. Going breadth first would give b, c, d instead.
TEST(ImportChains, LoadDepthFirstInTheOrderWritten) {
    // An import's own imports come right after it, before the importer's next one.
    auto program = from({{"a.track", "@import b.track\n@import c.track\n" + song_block},
                         {"b.track", "@import d.track\n# Sounds\n\n## b\nsine 1\n"},
                         {"c.track", "# Sounds\n\n## c\nsine 1\n"},
                         {"d.track", "@import c.track\n# Sounds\n\n## d\nsine 1\n"}});
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program), (std::vector<std::string>{"b", "d", "c"}));
}

TEST(ImportChains, ChainsUpToTheDepthLimitLoadWhole) {
    // The entry does not count towards the depth. The chain c0 to c{kMaxImportDepth - 1} therefore
    // uses the limit exactly and must load to its last link.
    auto program = from(import_chain(kMaxImportDepth));
    ASSERT_TRUE(program) << program.error().display();
    const auto names = sound_names(*program);
    ASSERT_EQ(names.size(), kMaxImportDepth);
    EXPECT_EQ(names.front(), "c0");
    EXPECT_EQ(names.back(), fmt::format("c{}", kMaxImportDepth - 1));

    // Breadth is not depth: a thousand imports side by side all load.
    std::vector<NamedSource> wide{{"song.track", song_block}};
    for (int i = 0; i < 1000; ++i) {
        // Each line goes in front of the text, so the imports stay above `# Songs`. `front()` is
        // taken anew on each pass because `emplace_back` may move the elements.
        wide.front().second.insert(0, fmt::format("@import w{}.track\n", i));
        wide.emplace_back(fmt::format("w{}.track", i),
                          fmt::format("# Sounds\n\n## w{}\nsine 1\n", i));
    }
    auto broad = from(wide);
    ASSERT_TRUE(broad) << broad.error().display();
    EXPECT_EQ(sound_names(*broad).size(), 1000u);
}

TEST(ImportChains, DeeperChainsFailWithTheirOwnMessage) {
    // One link too many and far too many must give the same message. It names c{kMaxImportDepth},
    // the first source past the limit, whatever the chain's length, and has no list of the imports
    // on the way.
    for (const std::size_t length : {kMaxImportDepth + 1, std::size_t{5000}}) {
        auto program = from(import_chain(length));
        ASSERT_FALSE(program) << length;
        EXPECT_EQ(program.error().display(),
                  fmt::format("imports nest more than {} deep at 'c{}.track'", kMaxImportDepth,
                              kMaxImportDepth))
            << length;
    }
}

TEST(ImportChains, AnErrorDeepInAChainNamesEveryImportOnTheWay) {
    // The fault sits in c199, so the message carries 200 prefixes, c0 first. This needs
    // `kMaxImportDepth` to be at least 200; otherwise the depth error would come instead.
    auto program = from(import_chain(200, "# Sounds\n\n## bad\nsine\n"));
    ASSERT_FALSE(program);
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += fmt::format("in import c{}.track: ", i);
    expected += "line 4: line 1: missing weight for 'sine'";
    EXPECT_EQ(program.error().display(), expected);
}

// Gives a test real files in a directory named after it. The directory is emptied before the test
// and not after, so the files of the last run can be looked at.
class ImportFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(VELORIN_BINARY_DIR) / "import_files_test" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Creates parent directories as needed, so `name` may hold a path such as `banks/kit.track`.
    // The temporary stream is closed at the end of its statement, so the text is on disk before
    // the path is returned.
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_;
};

TEST_F(ImportFiles, RelativeImportsResolveAgainstTheImportingFile) {
    write("banks/kit.track", "@import parts/more.track\n# Sounds\n\n## kit\nsine 1\n");
    write("banks/parts/more.track", "# Sounds\n\n## more\nsine 1\n");
    // A decoy: `parts/more.track` would be found here if the nested import were resolved against
    // the song's directory. The sound `wrong` in the list would give that away.
    write("parts/more.track", "# Sounds\n\n## wrong\nsine 1\n");
    const fs::path song = write("song.track", "@import banks/kit.track\n" + song_block);
    auto program = SongProgram::load(song);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program), (std::vector<std::string>{"kit", "more"}));
    // `base` is the directory of the song, not of the import loaded last, and an origin read from
    // disk is the full path of its file.
    EXPECT_EQ(program->base, dir_);
    EXPECT_EQ(program->document.sections.sounds.entries[0].origin,
              (dir_ / "banks/kit.track").string());
}

// A missing file, a directory and a web address each contribute nothing and cause no error. The 7
// sounds come from `std:drums`, which shows that the load went on past them.
TEST_F(ImportFiles, MissingFilesAndDirectoriesAreSkipped) {
    fs::create_directories(dir_ / "folder");
    const fs::path song =
        write("song.track",
              "@import missing.track\n@import folder\n@import https://example.org/x.track\n"
              "@import std:drums\n" +
                  song_block);
    auto program = SongProgram::load(song);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program).size(), 7u);
}

// The unknown bank is listed first in both songs, yet its error is held back until the other
// imports are done. In the second song the fault in `bad.track` is therefore the one reported.
TEST_F(ImportFiles, UnknownStdBankFailsAfterTheRest) {
    const fs::path song =
        write("song.track", "@import std:nothing\n@import std:drums\n" + song_block);
    auto program = SongProgram::load(song);
    ASSERT_FALSE(program);
    EXPECT_EQ(program.error().display(),
              "import 'std:nothing': read error: unknown std import (enable the 'std-instruments' "
              "feature)");

    // An error of another import comes first.
    write("bad.track", "# Meta\n\n@color red\n");
    const fs::path both =
        write("both.track", "@import std:nothing\n@import bad.track\n" + song_block);
    auto failed = SongProgram::load(both);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "in import " + (dir_ / "bad.track").string() + ": unknown meta directive '@color'");
}

TEST_F(ImportFiles, FilesImportingEachOtherLoad) {
    write("b.track", "@import a.track\n# Sounds\n\n## b\nsine 1\n");
    // `b.track` and `./b.track` are two spellings of one file, and that file imports the song
    // back. The load must end with `b` listed once.
    const fs::path a = write("a.track", "@import b.track\n@import ./b.track\n" + song_block);
    auto program = SongProgram::load(a);
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program), std::vector<std::string>{"b"});
}

TEST_F(ImportFiles, AChainOfFiles) {
    // 5000 files, each importing the next, as a hostile download might hold.
    for (int i = 0; i < 5000; ++i) {
        write(fmt::format("f{}.track", i),
              fmt::format("@import f{}.track\n# Sounds\n\n## f{}\nsine 1\n", i + 1, i));
    }
    auto deep = SongProgram::load(write("song.track", "@import f0.track\n" + song_block));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().display(),
              fmt::format("imports nest more than {} deep at '{}'", kMaxImportDepth,
                          (dir_ / fmt::format("f{}.track", kMaxImportDepth)).string()));

    // Starting at f4900 leaves the 100 files f4900 to f4999, which is within the limit. The same
    // files that fail from f0 load whole from here.
    auto shallow = SongProgram::load(
        write("near.track", fmt::format("@import f{}.track\n", 5000 - 100) + song_block));
    ASSERT_TRUE(shallow) << shallow.error().display();
    EXPECT_EQ(sound_names(*shallow).size(), 100u);
}

TEST_F(ImportFiles, AnImportThatIsNotARegularFileIsSkippedWithoutWaiting) {
    // Opening a pipe for reading blocks until something opens it for writing, and nothing does
    // here. A loader that opened it like a plain file would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.track").c_str(), 0600), 0);
    auto program = SongProgram::load(
        write("song.track", "@import pipe.track\n@import std:drums\n" + song_block));
    ASSERT_TRUE(program) << program.error().display();
    EXPECT_EQ(sound_names(*program).size(), 7u);
}

TEST_F(ImportFiles, UnreadableEntryFile) {
    auto missing = SongProgram::load(dir_ / "none.track");
    ASSERT_FALSE(missing);
    // The song file itself is no import: the reader's reason is the message.
    EXPECT_EQ(missing.error().display(), "No such file or directory");
    // A directory is skipped as an import but is an error as the song itself.
    EXPECT_FALSE(SongProgram::load(dir_));
}

}  // namespace
}  // namespace velorin
