// The song list as the player uses it: the search by typing (case and accents
// ignored), the sort orders of F3 (saved), the cursor keeping its song while
// the list changes, and best scores kept per mode and difficulty in a scores
// file that older versions read and write unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/play/score_key.hpp"
#include "game/songs/search_text.hpp"
#include "game/songs/song_facts.hpp"
#include "game/songs/song_order.hpp"
#include "game/view/make_views.hpp"
#include "game_fixture.hpp"

namespace velorin::testing {
namespace {

// The file is opened as binary so that the comparison sees the exact bytes, line endings included.
// A file that cannot be opened gives an empty string.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A song of `notes` notes a second apart over `seconds` seconds.
std::string track(const std::string& title, const std::string& author, int seconds, int notes) {
    // The text is a whole track file with one song, main, that plays a single layer, Lead. Callers
    // ask for no more notes than seconds, so every note lies within the length.
    std::string text = "# Meta\ntitle " + title + "\n";
    // Without an author the line is left out altogether, which gives the sort by author a song
    // that has none.
    if (!author.empty()) text += "author " + author + "\n";
    // At tempo 60 a beat lasts one second, so beat numbers and the length can be read as seconds.
    text += "\n# Songs\n## main\ntempo 60\nlength " + std::to_string(seconds) +
            "\nlayer Lead\n\n# Layers\n## Lead\n";
    // Each note starts on beat i. The middle value runs from 0 to 11 and starts over, so
    // neighbouring notes differ.
    for (int i = 0; i < notes; ++i)
        text += "sine " + std::to_string(i) + " " + std::to_string(i % 12) + " 0.5\n";
    return text;
}

// The query is folded before the call, while the text is handed over as it is written, so both
// spellings have to meet inside the match.
TEST(SearchText, CaseAndAccentsDoNotCount) {
    struct Case {
        const char* text;
        const char* query;
        bool found;
    };
    // One letter may fold to two: ß matches "ss" and Æ matches "ae". An empty query matches
    // everything, and bytes that are not valid UTF-8 must not keep the rest of a title from being
    // found.
    for (const Case c :
         {Case{"Für Elise", "fur", true}, Case{"Für Elise", "FÜR", true},
          Case{"Dvořák: Humoresque", "dvorak", true}, Case{"Straße", "strasse", true},
          Case{"Ænigma", "aenig", true}, Case{"Gymnopédie No. 1", "pedie no", true},
          Case{"Für Elise", "elsie", false}, Case{"Nocturne", "", true},
          Case{"\xff\xfeNocturne", "noct", true}}) {
        EXPECT_EQ(songs::matches(c.text, songs::folded(c.query)), c.found)
            << c.text << " / " << c.query;
    }
}

// A comparison letter by letter would put "etude 10" before "etude 2", because 1 sorts before 2.
// Here runs of digits count as numbers, so 2 comes before 10, and "02" equals "2".
TEST(SearchText, NumbersSortByTheirValue) {
    struct Case {
        const char* a;
        const char* b;
        // The result is compared exactly, so the function must return -1, 0 or 1 and not just a
        // value of the right sign.
        int order;
    };
    for (const Case c : {Case{"etude 2", "etude 10", -1}, Case{"etude 10", "etude 2", 1},
                         Case{"etude 02", "etude 2", 0}, Case{"air", "etude", -1},
                         Case{"op. 9 no 2", "op. 9 no 1", 1}, Case{"a", "ab", -1}}) {
        EXPECT_EQ(songs::natural_compare(c.a, c.b), c.order) << c.a << " / " << c.b;
    }
}

// Each song is known by the first letter of its file name, so a whole list order can be checked as
// a short string such as "bdca".
class SongList : public GameTest {
  protected:
    // Four songs listed in file order a, b, c, d, their files changed in that
    // order, with the best scores `scores`.
    std::unique_ptr<Game> four_songs(const std::string& scores = {}) {
        // The values make each sort order come out differently. Notes per second, for example, are
        // a 10/30 = 0.33, b 8/10 = 0.8, c 4/20 = 0.2 and d 20/40 = 0.5, which gives "cadb".
        const std::pair<const char*, std::string> files[] = {
            {"a.track", track("Für Elise", "Beethoven", 30, 10)},
            {"b.track", track("Air", "", 10, 8)},
            {"c.track", track("Étude 10", "Chopin", 20, 4)},
            {"d.track", track("Étude 2", "Alkan", 40, 20)}};
        std::vector<songs::LibrarySong> list;
        // The files are dated 9, 8, 7 and 6 hours ago. Setting the times explicitly keeps them
        // distinct, which files written in quick succession might not be, and makes d the newest.
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(10);
        int hour = 0;
        for (const auto& [name, text] : files) {
            const fs::path path = put("music" / fs::path(name), text);
            fs::last_write_time(path, base + std::chrono::hours(++hour));
            auto read = songs::read_song(path, std::nullopt);
            EXPECT_TRUE(read.has_value()) << read.error().display();
            list.push_back(*read);
        }
        // The scores must be on disk before the game is built over the save folder. Without scores
        // nothing is written here, so a second call in the same test finds the folder as the first
        // game left it.
        if (!scores.empty()) put("save/scores.cfg", scores);
        auto g = std::make_unique<Game>(Config::builtin(), std::vector<Character>{},
                                        std::move(list), SaveDir(root_ / "save"));
        g->open_songs();
        return g;
    }

    // The file letters of the songs as listed.
    static std::string listed(const Game& game) {
        std::string letters;
        // The order holds indexes into the library, one per listed row, after the search has
        // filtered them.
        for (std::size_t index : game.song_order())
            letters += game.library().songs()[index].file_name.front();
        return letters;
    }

    // Gives '-' when no song is highlighted, so a failed check still prints something readable.
    static char highlighted(const Game& game) {
        const auto index = game.highlighted_song();
        return index ? game.library().songs()[*index].file_name.front() : '-';
    }

    // Each key goes through the game as a separate tap, in the order given, so the list is
    // filtered again along the way as it would be for a player.
    static void type(Game& game, std::initializer_list<Key> keys) {
        for (Key key : keys) tap(game, key);
    }
};

TEST_F(SongList, EachSortOrderListsTheSongsAsItSays) {
    auto g = four_songs("900 a.track\n500 c.track\n");
    struct Case {
        SongSort sort;
        const char* order;
        const char* shows;
    };
    // For the best scores, a (900) and c (500) come first; b and d have none and follow by title,
    // Air before Étude 2, hence "acbd".
    for (const Case c : {Case{SongSort::title, "bdca", "accents ignored, numbers by value"},
                         Case{SongSort::author, "dacb", "songs without an author last"},
                         Case{SongSort::length, "bcad", "shortest first"},
                         Case{SongSort::difficulty, "cadb", "fewest notes per second first"},
                         Case{SongSort::best, "acbd", "highest best first, the rest by title"},
                         Case{SongSort::added, "dcba", "the newest file first"}}) {
        // The order is asked for directly, with an empty search. Normal difficulty matters for the
        // best scores, since the keys in the file above carry no difficulty suffix.
        const std::vector<std::size_t> order =
            songs::song_order(g->library(), {"", c.sort, Difficulty::normal});
        std::string letters;
        for (std::size_t index : order) letters += g->library().songs()[index].file_name.front();
        EXPECT_EQ(letters, c.order) << songs::sort_label(c.sort) << ": " << c.shows;
    }
}

TEST_F(SongList, TypingFiltersByTitleOrAuthorAndTheCursorKeepsItsSong) {
    auto g = four_songs();
    ASSERT_EQ(listed(*g), "bdca");
    // The argument is an index into the library, not a row: song 2 is c, which the title order
    // "bdca" puts on row 2 as well.
    g->highlight_song(2);  // c, "Étude 10"
    ASSERT_EQ(highlighted(*g), 'c');

    // The filter moves c from row 2 to row 1, so a cursor that merely kept its row number would
    // lose the song.
    type(*g, {Key::KeyT, Key::KeyU});
    EXPECT_EQ(g->search(), "tu");
    EXPECT_EQ(listed(*g), "dc") << "\"tu\" finds both études";
    EXPECT_EQ(highlighted(*g), 'c') << "the highlighted song stays highlighted";
    EXPECT_EQ(songs_view(*g).search, "tu");

    // The two Backspaces remove "tu" first, since typed letters are added to the search already
    // there.
    type(*g, {Key::Backspace, Key::Backspace, Key::KeyC, Key::KeyH, Key::KeyO});
    EXPECT_EQ(listed(*g), "c") << "\"cho\": the author Chopin";
    type(*g, {Key::Backspace, Key::Backspace, Key::Backspace, Key::KeyF, Key::KeyU, Key::KeyR});
    EXPECT_EQ(listed(*g), "a") << "\"fur\" finds \"Für Elise\"";
    EXPECT_EQ(highlighted(*g), 'a') << "the song it hid leaves the cursor on the first match";
    // W and S type; they do not move the cursor. The lane keys type too and
    // nothing is launched.
    type(*g, {Key::KeyW, Key::KeyS, Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK});
    // The search is now "fur" followed by the six letters, which no title or author contains.
    EXPECT_TRUE(g->song_order().empty());
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    EXPECT_EQ(g->menu().row_count(), 0u);
    EXPECT_FALSE(songs_view(*g).details) << "no song, no details";

    // Escape clears the search and the list is whole again; a second Escape
    // goes back as always.
    tap(*g, Key::Escape);
    EXPECT_EQ(g->search(), "");
    EXPECT_EQ(listed(*g), "bdca");
    EXPECT_EQ(g->menu().screen(), Screen::Songs);
    tap(*g, Key::Escape);
    EXPECT_EQ(g->menu().screen(), Screen::Characters);
}

TEST_F(SongList, SpaceTypesOnlyOnceSomethingIsTypedAndEnterPlaysTheHighlightedSong) {
    auto g = four_songs();
    // By the time Space is pressed five letters are in the search, so it is typed as part of the
    // text.
    type(*g, {Key::KeyE, Key::KeyT, Key::KeyU, Key::KeyD, Key::KeyE, Key::Space, Key::Digit2});
    EXPECT_EQ(g->search(), "etude 2");
    // "etude 2" is not contained in "etude 10", so only d is left. It sits on row 0 but is song 3
    // of the library, which lets the check below tell the two numbers apart.
    ASSERT_EQ(listed(*g), "d");
    tap(*g, Key::Enter);
    ASSERT_TRUE(g->run().song_index());
    EXPECT_EQ(*g->run().song_index(), 3u) << "the row's song, not the library's row";
}

TEST_F(SongList, ThePracticePanelOpensOnTheHighlightedSongAndTypesNothing) {
    auto g = four_songs();
    g->highlight_song(2);  // c, "Étude 10", the third row in title order
    ASSERT_EQ(g->menu().cursor(), 2u);
    tap(*g, Key::Tab);
    // The panel is copied out of the view, because the view itself is a temporary that is gone
    // after this line.
    const auto panel = songs_view(*g).practice;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title, "Étude 10");
    tap(*g, Key::KeyA);
    EXPECT_EQ(g->search(), "") << "letters are not typed into the search under the panel";
}

TEST_F(SongList, F3StepsThroughTheOrdersAndTheChoiceIsSaved) {
    auto g = four_songs();
    g->highlight_song(0);  // a
    // The list starts with the order that follows title and ends with title, so six presses go
    // once round.
    const SongSort expected[] = {SongSort::author, SongSort::length, SongSort::difficulty,
                                 SongSort::best,   SongSort::added,  SongSort::title};
    for (SongSort sort : expected) {
        tap(*g, Key::F3);
        EXPECT_EQ(g->menu().settings().song_sort, sort);
        EXPECT_EQ(highlighted(*g), 'a') << songs::sort_label(sort) << ": the cursor keeps its song";
    }
    // A seventh press moves on to author, so that the saved choice differs from the title order a
    // new game starts with.
    tap(*g, Key::F3);
    EXPECT_EQ(songs_view(*g).sort, "Author");
    // The second game is built over the same save folder and must find the choice there.
    auto again = four_songs();
    EXPECT_EQ(again->menu().settings().song_sort, SongSort::author);
    EXPECT_EQ(listed(*again), "dacb");
}

TEST_F(SongList, SongsOfOneTitleSayTheirFormat) {
    std::vector<songs::Listing> listings;
    listings.push_back(
        {song("night.track", track("Night", "", 10, 4)), songs::SongSource::Assets, {}});
    listings.push_back(
        {song("night.mid.track", track("Night", "", 10, 4)), songs::SongSource::Extra, {}});
    listings.push_back({song("day.track", track("Day", "", 10, 4)), songs::SongSource::Assets, {}});
    // The game starts with an empty library and no save folder; its songs arrive through the
    // listings instead.
    auto g = std::make_unique<Game>(Config::builtin(), std::vector<Character>{},
                                    std::vector<songs::LibrarySong>{}, std::nullopt);
    g->set_listings(std::move(listings));
    g->open_songs();
    const SongsView view = songs_view(*g);
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[0]->title, "Day");
    EXPECT_EQ(view.lines[0]->format, "") << "a title of its own needs no format";
    // Both Night songs show a format because they share a title. The second file is
    // night.mid.track, and only its last extension counts, so it too is a Track and not MIDI.
    EXPECT_EQ(view.lines[1]->format, "Track");
    EXPECT_EQ(view.lines[2]->format, "Track");
    // Index 1 is the listing added second, night.mid.track. It is the only one from the Extra
    // source, so the source below proves which of the two Night songs was highlighted.
    g->highlight_song(1);
    EXPECT_EQ(songs_view(*g).details->format, "Track");
    EXPECT_EQ(songs_view(*g).details->source, songs::SongSource::Extra);
}

TEST(SongFormats, TheFileNameSaysTheFormat) {
    struct Case {
        const char* path;
        const char* label;
    };
    // Upper and lower case are alike, "mid" and "midi" share a label, folders in the path are
    // ignored, and a name without an extension falls back to "Song".
    for (const Case c :
         {Case{"a/piece.wav", "WAV"}, Case{"piece.FLAC", "FLAC"}, Case{"piece.mp3", "MP3"},
          Case{"piece.ogg", "OGG"}, Case{"piece.MIDI", "MIDI"}, Case{"piece.mid", "MIDI"},
          Case{"piece.track", "Track"}, Case{"piece", "Song"}}) {
        EXPECT_EQ(songs::format_label(c.path), c.label) << c.path;
    }
}

// Normal difficulty adds no suffix, which is what lets scores saved under the plain keys still be
// found. The piano mark comes before the difficulty, and that order must stay, since the key is
// what a saved score is looked up by.
TEST(ScoreKeys, NormalRunsKeepTodaysKeys) {
    EXPECT_EQ(score_key("a.track", false), "a.track");
    EXPECT_EQ(score_key("a.track", true), "a.track#piano");
    EXPECT_EQ(score_key("a.track", false, Difficulty::easy), "a.track#easy");
    EXPECT_EQ(score_key("a.track", true, Difficulty::hard), "a.track#piano#hard");
}

// Indexed by a note's lane.
constexpr Key lane_keys[] = {Key::KeyD, Key::KeyF, Key::KeyJ, Key::KeyK};

// Plays song 0 with every note struck on time, or every note but the last.
void play(Game& game, bool miss_last) {
    game.start_song(0);
    const Chart chart = game.chart_of(0);
    for (std::size_t i = 0; i < chart.notes.size(); ++i) {
        if (miss_last && i + 1 == chart.notes.size()) break;
        run_until(game, chart.notes[i].time);
        // The lag is the time from the note to the coming step, which dates the press back onto
        // the note. With the song at 2.01 s and the note at 2.0 s it is 2.01 + 0.0167 - 2.0 =
        // 0.0267 s.
        const float lag = game.run().song_time() + 1.0f / 60 - chart.notes[i].time;
        game.handle_key(lane_keys[chart.notes[i].lane], true, lag);
        game.update();
        // The key is released so that the next note in the same lane gets a fresh press.
        game.handle_key(lane_keys[chart.notes[i].lane], false);
    }
    // The time lies far past the end of the song, so the run goes through to its results.
    run_until(game, 1000);
}

TEST_F(SongList, BestsAreKeptPerDifficultyAndAnOldScoresFileReadsAsTheNormalBests) {
    const fs::path save = root_ / "save";
    put("save/scores.cfg", "5000000 song0.track\n");  // as written before
    auto g = game(1, true);
    g->open_songs();
    // The view is built anew on each call, so the row shows the game as it is at that moment.
    auto row = [&] { return *songs_view(*g).lines.at(0); };
    EXPECT_EQ(row().best, 5000000u) << "an old best is the normal best";
    ASSERT_TRUE(row().grade);
    EXPECT_FALSE(row().full_combo) << "not known of an old best";
    EXPECT_EQ(songs_view(*g).details->date, "");

    g->set_difficulty(Difficulty::hard);
    g->open_songs();
    EXPECT_FALSE(row().best) << "no hard best yet";
    play(*g, false);
    ASSERT_TRUE(g->run().results()->new_best);
    const std::uint32_t hard = g->run().results()->score;
    // The new best gets a line of its own under the #hard key, and the old line stays byte for
    // byte.
    EXPECT_EQ(text_of(save / "scores.cfg"),
              "5000000 song0.track\n" + std::to_string(hard) + " song0.track#hard\n");
    // The date and the full combo mark go to a separate file, which leaves the lines of scores.cfg
    // in their old form. The score is repeated here beside the key.
    EXPECT_EQ(text_of(save / "best_runs.cfg"),
              std::to_string(hard) + " " + today() + " fc song0.track#hard\n");
    g->open_songs();
    EXPECT_EQ(row().best, hard);
    EXPECT_EQ(row().grade, Rank::S);
    EXPECT_TRUE(row().full_combo);
    const SongDetails details = *songs_view(*g).details;
    EXPECT_EQ(details.date, today());
    EXPECT_EQ(details.accuracy, 100.0);
    EXPECT_EQ(details.difficulty, Difficulty::hard);

    // An easy run that misses a note: its own best, no full combo.
    g->set_difficulty(Difficulty::easy);
    // The last note is left unplayed. The run is still a new best, because the easy key has no
    // score to beat.
    play(*g, true);
    ASSERT_TRUE(g->run().results()->new_best);
    const std::uint32_t easy = g->run().results()->score;
    g->open_songs();
    EXPECT_EQ(row().best, easy);
    EXPECT_FALSE(row().full_combo);
    g->set_difficulty(Difficulty::normal);
    g->open_songs();
    EXPECT_EQ(row().best, 5000000u) << "the normal best is untouched";
}

}  // namespace
}  // namespace velorin::testing
