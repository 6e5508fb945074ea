// The song modes chosen on the song list: "{mode} {file name}" lines read
// back as written, whatever the file name holds, and lines of other versions
// skipped or kept as they are.
#include "store/song_modes.hpp"

#include <gtest/gtest.h>

#include "store/save_dir.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

TEST(SongModes, ReadsModeThenFileName) {
    struct Case {
        const char* text;
        const char* file;
        std::optional<std::string_view> mode;
        const char* shows;
    };
    const Case cases[] = {
        {"piano Moon River.track\n", "Moon River.track", "piano", "a name with a space"},
        {"  lanes   a.track  \r\n", "a.track", "lanes", "white space and CRLF trimmed"},
        {"piano a.track\nlanes a.track\n", "a.track", "lanes", "a later line wins"},
        {"\xEF\xBB\xBFpiano a.track\n", "a.track", "piano", "a byte order mark is skipped"},
        {"piano\n", "piano", std::nullopt, "a line without a file name is skipped"},
        {"harp a.track\n", "a.track", "harp", "a word of another version is kept as it is"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SongModes::parse(c.text).chosen(c.file), c.mode) << c.shows;
}

TEST(SongModes, WritesWhatReadsBackAndNothingThatWouldNot) {
    SongModes modes;
    modes.choose("b.track", "piano");
    modes.choose("Nocturne in E flat.mid", "lanes");
    modes.choose("a.track", "piano");
    modes.choose("a.track", "lanes");
    modes.choose("two\nlines.track", "piano");  // would break the file
    modes.choose(" padded.track", "piano");     // would not read back as itself
    EXPECT_EQ(modes.serialize(), "lanes Nocturne in E flat.mid\nlanes a.track\npiano b.track\n");
    SongModes read = SongModes::parse(modes.serialize());
    for (const char* file : {"a.track", "b.track", "Nocturne in E flat.mid"})
        EXPECT_EQ(read.chosen(file), modes.chosen(file)) << file;
}

TEST(SongModes, LiveInTheirOwnFileOfTheSaveFolder) {
    testing::TempDir dir;
    const SaveDir save(dir.path());
    EXPECT_TRUE(save.load_song_modes().entries().empty()) << "no file: nothing chosen";
    SongModes modes;
    modes.choose("a.track", "piano");
    ASSERT_TRUE(save.save_song_modes(modes));
    EXPECT_EQ(save.load_song_modes(), modes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.cfg"))
        << "the settings file keeps its rows for older versions";
}

}  // namespace
}  // namespace velorin
