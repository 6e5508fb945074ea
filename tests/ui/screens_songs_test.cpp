// The song list: the details of each row (best score, note density, mode,
// where the song came from), the list scrolled to the cursor, long titles
// kept clear of the details, and the notice of an empty list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "game/judge/tally.hpp"
#include "screens_fixture.hpp"
#include "ui/screens/screen_texts.hpp"
#include "ui/screens/songs_panel.hpp"
#include "ui/screens/songs_title.hpp"
#include "ui/text/text_fit.hpp"

namespace velorin::testing {
namespace {

// Builds song lists from one short fixture song under different titles, renders them and compares
// the ink with widths measured by the same font. A row's texts are found by their distance from
// its edges: the title starts 44 pixels from the left, the detail ends 150 and the mode word 44
// pixels from the right.
class SongsScreen : public ScreenTest {
  protected:
    // The short fixture song under another title.
    static std::string titled(const std::string& title) {
        // Replaces the first "Short" in the fixture text, which must contain it; the 5 is that
        // word's length. Notes and length stay the same, so a retitled song still has a density of
        // 0.7 notes/s.
        const std::size_t at = short_song.find("Short");
        return short_song.substr(0, at) + title + short_song.substr(at + 5);
    }

    // A scratch painter for measuring text as the screens do.
    float width_of(float size, std::string_view text) {
        // Measuring needs a painter but no room to draw, so one pixel is enough. The scale is 1,
        // so the result compares directly with pictures at 1280 x 720.
        Picture scratch(1, 1);
        cairo_t* cr = cairo_create(scratch.surface());
        ui::Painter painter(cr, *font_, 1);
        const float w = painter.text_width(size, 0, text);
        cairo_destroy(cr);
        return w;
    }

    // A title cut as a row cuts it.
    ui::CutTitle cut(float size, std::string_view title, float room) {
        // Gives the text that a row is expected to draw in `room` pixels and whether it was
        // shortened, so that a test can measure that text and find its end in the picture.
        Picture scratch(1, 1);
        cairo_t* cr = cairo_create(scratch.surface());
        ui::Painter painter(cr, *font_, 1);
        ui::CutTitle cut = ui::cut_title(painter, size, title, room);
        cairo_destroy(cr);
        return cut;
    }

    // A list of `count` songs, the one at `long_at` with a title too long for its row.
    std::unique_ptr<Game> list_of(std::size_t count, std::size_t long_at = 1000) {
        // The default long_at of 1000 lies past the end of the lists used here, so no title is
        // long unless a test asks for one. The others are "Etude 0", "Etude 1" and so on, short
        // enough to be shown whole.
        std::vector<std::pair<std::string, std::string>> files;
        for (std::size_t i = 0; i < count; ++i)
            files.emplace_back(fmt_name(i), titled(i == long_at ? std::string(variations_title)
                                                                : "Etude " + std::to_string(i)));
        return game_over(files);
    }

    static constexpr std::string_view variations_title =
        "Twelve Variations on \"Ah vous dirai-je, Maman\" for the Pianoforte";
};

TEST(SongTexts, ScoresAndDensities) {
    // Scores are padded with zeros to eight digits, which the full score of 10000000 fills
    // exactly.
    EXPECT_EQ(ui::score_digits(1234), "00001234");
    EXPECT_EQ(ui::score_digits(0), "00000000");
    EXPECT_EQ(ui::score_digits(10000000), "10000000");
    struct Case {
        std::size_t notes;
        float length;
        const char* text;
        const char* shows;
    };
    // The length is raised to at least one second before dividing: 3 notes in 0.5 s give 3 / 1 =
    // 3.0, and no notes in no time give 0 / 1 = 0.0 rather than a division by zero. 7 / 3 = 2.33
    // is shown as 2.3.
    for (const Case c : {Case{300, 120, "2.5 notes/s", "notes over seconds"},
                         Case{3, 0.5f, "3.0 notes/s", "a length under 1 s counts as 1 s"},
                         Case{0, 0, "0.0 notes/s", "no notes, no length"},
                         Case{7, 3, "2.3 notes/s", "one decimal"}}) {
        EXPECT_EQ(ui::density_text(c.notes, c.length), c.text) << c.shows;
    }
    EXPECT_EQ(ui::playing_as("Nilo"), "PLAYING AS NILO");
}

// A best is stored under the file name for lanes, and under the file name with "#piano" for piano.
// Song 0 has a best in lanes alone and song 1 in piano alone, so switching the mode has to swap
// which of them shows a score.
TEST_F(SongsScreen, DetailIsTheBestOfTheCurrentModeElseTheDensityInLanes) {
    // The short song: four notes in six seconds.
    auto g = game_with(2, "1234 song0.track\n77 song1.track#piano\n");
    g->open_songs();
    // Both songs are on screen: row i shows song i.
    auto detail = [&](std::size_t song) {
        // The view is built anew on each call, so the detail follows a mode changed in between. A
        // line is empty for a song that has no row, hence the check before it is read.
        const SongsView view = songs_view(*g);
        EXPECT_TRUE(view.lines.at(song).has_value());
        return ui::song_detail(*view.lines.at(song));
    };
    EXPECT_EQ(detail(0), "00001234");
    EXPECT_EQ(detail(1), "0.7 notes/s");
    // In piano mode a song without a best shows an empty detail, not the density: 4 notes / 6 s =
    // 0.7 notes/s is a figure for lanes.
    g->set_all_modes(SongMode::Piano);
    EXPECT_EQ(detail(0), "") << "the lanes best is not the piano best";
    EXPECT_EQ(detail(1), "00000077");
}

TEST_F(SongsScreen, ListScrollsToTheCursorAndHighlightsItsRow) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 8; ++i)
        files.emplace_back(fmt_name(i), titled(std::string("Nocturne No ") + char('1' + i)));
    auto g = game_over(files, "1234 song7.track\n");
    g->open_songs();
    // With eight songs and six rows, a cursor on the last song scrolls the list by 8 - 6 = 2, so
    // the rows show songs 2 to 7.
    g->show(Screen::Songs, 8, 7);
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs");
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().index, 2u);
    EXPECT_EQ(rows.back().index, 7u);
    for (const MenuRow& row : rows) {
        const Rect& r = row.rect;
        const float yc = r.y + r.h / 2;
        // Title, detail and mode word each leave ink where they belong.
        EXPECT_GT(pic.count(r.x + 44, yc - 8, r.x + 120, yc + 8,
                            [](Rgb c) { return c.brightness() > 420; }),
                  20)
            << "title of row " << row.index;
        // The box may also take in ink left of the word, such as a grade badge, so the right end
        // is the edge that is checked.
        const auto [ml, mr] = pic.ink_columns(r.x + r.w - 140, yc - 8, r.x + r.w - 30, yc + 8,
                                              [](Rgb c) { return c.r > 150 && c.g > 120; });
        ASSERT_LT(ml, mr);
        EXPECT_NEAR(mr, r.x + r.w - 44, 3) << "mode word right-aligned, row " << row.index;
        // The box ends 4 pixels past the detail's right edge: enough to notice a detail drawn too
        // far right, yet short of the badge and the mode word.
        const auto [dl, dr] = pic.ink_columns(r.x + 200, yc - 8, r.x + r.w - 146, yc + 8,
                                              [](Rgb c) { return c.brightness() > 330; });
        ASSERT_LT(dl, dr);
        EXPECT_NEAR(dr, r.x + r.w - 150, 3) << "detail right-aligned, row " << row.index;
        // The selected row alone has gold at the marker's place, so the comparison checks the
        // highlight on row 7 and its absence on the other rows.
        const float marker_x = r.x + 18 + 2 * ui_pulse(*g);
        EXPECT_EQ(gold(pic.at(marker_x, yc)), row.index == 7) << "row " << row.index;
    }
    // "SELECT A SONG" and "PLAYING AS NILO" are centred on the window.
    const auto [hl, hr] = pic.ink_columns(0, 112, 1280, 144, gold);
    EXPECT_NEAR((hl + hr) / 2.0f, 640, 3);
    const auto [pl, pr] = pic.ink_columns(0, 162, 1280, 182, [](Rgb c) { return c.r > 150; });
    EXPECT_NEAR((pl + pr) / 2.0f, 640, 3);
    EXPECT_EQ(pic.count(600, 222, 655, 238, light), 0) << "no empty-list notice";
}

TEST_F(SongsScreen, LongTitlesStayClearOfTheDetailAndSourceTagsFollowTheTitle) {
    // Starts with no songs, because the sources are given with listings and not with the plain
    // songs that game_over takes. The three titles are in alphabetical order as listed, so row 0
    // is the long one, row 1 "Rain" and row 2 "Snow".
    auto g = game_over({});
    std::vector<songs::Listing> listings;
    const std::string long_title =
        "An Extraordinarily Long Title For A Piano Piece That Never Seems To End At All";
    listings.push_back({song("long.track", titled(long_title)), songs::SongSource::Assets, {}});
    listings.push_back({song("folder.track", titled("Rain")), songs::SongSource::Extra, {}});
    listings.push_back({song("mine.track", titled("Snow")), songs::SongSource::Imported, {}});
    g->set_listings(std::move(listings));
    g->open_songs();
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-long-title");
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 3u);
    const Rect& r = rows[0].rect;
    const float yc = r.y + r.h / 2;
    // The detail is right-aligned, so its left edge follows from its measured width.
    const float detail_left = r.x + r.w - 150 - width_of(15, "0.7 notes/s");
    // Between the title and the detail the row stays dark.
    const auto [tl, tr] = pic.ink_columns(r.x + 30, yc - 12, detail_left - 2, yc + 12,
                                          [](Rgb c) { return c.brightness() > 420; });
    ASSERT_LT(tl, tr);
    EXPECT_LT(tr, detail_left - 8);
    // Works out the row's own cut: the title may run from 44 pixels inside the row to 12 pixels
    // before the detail. The ink must then end where the cut text ends at size 20, which shows
    // that the title was shortened and not shrunk.
    const ui::CutTitle shown = cut(20, long_title, detail_left - 12 - (r.x + 44));
    ASSERT_TRUE(shown.cut);
    EXPECT_NEAR(tr, r.x + 44 + width_of(20, shown.text), 3) << "the title at its full size";
    // The tags stand right after their titles, in violet.
    auto violet = [](Rgb c) { return c.b > 180 && c.b > c.r + 30; };
    for (std::size_t i : {1u, 2u}) {
        const Rect& t = rows[i].rect;
        // The title is not violet, so the first violet column is the tag's left edge. It is
        // expected 12 pixels after the measured end of the title, and the last one a tag's width
        // further on.
        const float title_end = t.x + 44 + width_of(20, i == 1 ? "Rain" : "Snow");
        const auto [vl, vr] =
            pic.ink_columns(t.x + 44, t.y + 15, t.x + 250, t.y + t.h - 15, violet);
        ASSERT_LT(vl, vr) << "row " << i;
        EXPECT_NEAR(vl, title_end + 12, 3) << "row " << i;
        const float tag = width_of(12, i == 1 ? "Folder" : "Imported");
        EXPECT_NEAR(vr, title_end + 12 + tag, 4) << "row " << i;
    }
    EXPECT_EQ(pic.count(r.x + 44 + 70, rows[0].rect.y + 15, r.x + 250, yc + 8, violet), 0)
        << "a song of the assets has no tag";
}

TEST_F(SongsScreen, PianoModeWordIsVioletAndLanesGold) {
    auto g = game_with(2);
    g->open_songs();
    // The cursor starts on the first row, so the key changes that song and leaves the second in
    // lanes mode for comparison.
    tap(*g, Key::ArrowRight);  // the first song to piano
    ASSERT_EQ(g->library().mode_of(0), SongMode::Piano);
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-piano");
    const auto rows = g->menu().rows();
    auto word = [&](const Rect& r, auto ink) {
        return pic.count(r.x + r.w - 110, r.y + 14, r.x + r.w - 44, r.y + r.h - 14, ink);
    };
    // The two colour tests exclude each other: one needs blue above red by more than 30, the other
    // red above blue by more than 60. A word in the wrong colour therefore fails both checks of
    // its row.
    auto violet = [](Rgb c) { return c.b > 200 && c.b > c.r + 30; };
    auto golden = [](Rgb c) { return c.r > 180 && c.r > c.b + 60; };
    EXPECT_GT(word(rows[0].rect, violet), 20);
    EXPECT_EQ(word(rows[0].rect, golden), 0);
    EXPECT_GT(word(rows[1].rect, golden), 20);
    EXPECT_EQ(word(rows[1].rect, violet), 0);
}

TEST_F(SongsScreen, EmptyListShowsTheNoticeAndNoRows) {
    auto g = game_with(0);
    g->open_songs();
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-empty");
    EXPECT_TRUE(g->menu().rows().empty());
    const auto [l, r] = pic.ink_columns(0, 220, 1280, 240, light);
    ASSERT_LT(l, r);
    EXPECT_NEAR((l + r) / 2.0f, 640, 3);
    EXPECT_EQ(pic.count(0, 250, 1280, 600, gold), 0) << "no highlight";
}

// The closing marks come out in reverse order of opening: a double curly quote and then a single
// one left open give the single closing mark first. The closing single quote is also the
// apostrophe, so in "Chopin’s" it closes nothing and calls for nothing.
TEST(SongTitles, QuotesLeftOpenAreClosedInnermostFirst) {
    struct Case {
        const char* text;
        const char* closing;
        const char* shows;
    };
    const Case cases[] = {
        {"Variations on \"Ah vous", "\"", "a straight quote left open"},
        {"Variations on \"Ah\" and", "", "a straight pair"},
        {"\u201CAria \u2018da capo", "\u2019\u201D", "curly quotes, innermost first"},
        {"Chopin\u2019s Nocturne", "", "an apostrophe opens nothing"},
        {"\u00ABLa mer", "\u00BB", "guillemets"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::closing_quotes(c.text), c.closing) << c.shows;
}

TEST_F(SongsScreen, LongTitlesAreCutAfterAWordAndCloseTheirQuotes) {
    struct Case {
        const char* title;
        // Room is given as a text and not in pixels, so the cases hold for whatever widths the
        // font has.
        const char* room_of;  // the widest text that fits
        const char* shown;
        const char* shows;
    };
    const Case cases[] = {
        {"Rain", "Rain", "Rain", "a title that fits is whole"},
        {"In the Hall of the Mountain King", "In the Hall of the Mountain\u2026",
         "In the Hall of the Mountain\u2026", "cut after a word"},
        {"In the Hall of the Mountain King", "In the Hall of the Mount\u2026",
         "In the Hall of the\u2026", "never inside a word"},
        {"Twelve Variations on \"Ah vous dirai-je, Maman\"",
         "Twelve Variations on \"Ah vous\u2026\"", "Twelve Variations on \"Ah vous\u2026\"",
         "the quote opened is closed"},
        {"Twelve Variations on \"Ah vous dirai-je, Maman\"",
         "Twelve Variations on \"Ah vous dirai-je,\u2026\"",
         "Twelve Variations on \"Ah vous dirai-je\u2026\"", "no comma before the mark"},
        {"Twelve Variations on \"Ah vous dirai-je, Maman\"", "Twelve Variations on \"A\u2026\"",
         "Twelve Variations on\u2026", "no quote left dangling"},
        {"Supercalifragilistic Sonata", "Supercali\u2026", "Supercali\u2026",
         "a first word too long is cut inside"},
    };
    for (const Case& c : cases) {
        // The extra half pixel keeps rounding from refusing the text that is meant to fit just so.
        // For "In the Hall of the Mount…" the word "Mountain" no longer fits, so the cut falls
        // back to "the"; when the opening quote would be left with no whole word after it, it goes
        // as well.
        const ui::CutTitle shown = cut(20, c.title, width_of(20, c.room_of) + 0.5f);
        EXPECT_EQ(shown.text, c.shown) << c.shows;
        // The flag has to be set exactly when the text differs from the title.
        EXPECT_EQ(shown.cut, std::string_view(c.title) != c.shown) << c.shows;
    }
}

TEST_F(SongsScreen, TheHighlightedSongShowsItsWholeTitleUnderTheList) {
    // Under the list (the last row ends at 491), centred on the window.
    auto full_line = [](const Picture& pic) {
        return pic.ink_columns(0, 521, 1280, 545, [](Rgb c) { return c.brightness() > 420; });
    };
    auto g = list_of(3, 1);
    g->open_songs();
    // Song 1 has the long title. Its row cuts it, so the line under the list must show it at size
    // 18 in its full measured width.
    g->highlight_song(1);
    const Picture on = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-full-title");
    const auto [l, r] = full_line(on);
    ASSERT_LT(l, r);
    EXPECT_NEAR((l + r) / 2.0f, 640, 3);
    EXPECT_NEAR(r - l, width_of(18, variations_title), 4) << "the whole title";
    g->highlight_song(0);
    const Picture off = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-cut-title");
    const auto [ol, orr] = full_line(off);
    // No ink gives {1, 0}, so a left edge not below the right one means that the line is empty.
    EXPECT_GE(ol, orr) << "a title its row shows whole needs no second line";
}

TEST_F(SongsScreen, APositionShowsWhenNotEverySongHasARow) {
    // Right-aligned with the mode words, just under the last row.
    auto position = [](const Picture& pic) {
        return pic.ink_columns(700, 498, 1280, 515, [](Rgb c) { return c.r > 150 && c.g > 120; });
    };
    auto g = list_of(12);
    g->open_songs();
    // The cursor counts from 0 and the position from 1, so cursor 6 of 12 reads "7 / 12".
    g->show(Screen::Songs, 12, 6);
    const Picture many = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-position");
    const auto [l, r] = position(many);
    ASSERT_LT(l, r);
    // Rows are 520 pixels wide around x = 640, so their right edge is at 900 and the text ends 44
    // pixels inside it, at 856.
    EXPECT_NEAR(r, 640 + 260 - 44, 3);
    EXPECT_NEAR(r - l, width_of(14, "7 / 12"), 3);
    // Six songs fill the six rows exactly, the largest list that needs no position.
    auto few = list_of(6);
    few->open_songs();
    const Picture all =
        render(*few, with_current<ui::draw_songs, songs_view>(), "songs-no-position");
    const auto [fl, fr] = position(all);
    EXPECT_GE(fl, fr) << "every song has a row";
}

TEST_F(SongsScreen, FitTextShrinksThenCuts) {
    Picture scratch(1, 1);
    cairo_t* cr = cairo_create(scratch.surface());
    ui::Painter painter(cr, *font_, 1);
    const std::string title = "Moonlight";
    const float full = painter.text_width(20, 0, title);
    const ui::FittedText same = ui::fit_text(painter, 20, 0, title, full + 1);
    // A text that fits keeps its size and its words.
    EXPECT_EQ(same.text, title);
    EXPECT_EQ(same.size, 20);
    const ui::FittedText smaller = ui::fit_text(painter, 20, 0, title, full * 0.8f);
    EXPECT_EQ(smaller.text, title);
    // At 0.8 of the full width shrinking is enough: 20 x 0.8 = 16, and the text stays whole.
    EXPECT_NEAR(smaller.size, 16, 0.01);
    EXPECT_LE(painter.text_width(smaller.size, 0, smaller.text), full * 0.8f + 0.5f);
    const ui::FittedText cut = ui::fit_text(painter, 20, 0, title, full * 0.4f);
    // At 0.4 the size needed would be 8, below the smallest one allowed. The size stops at that
    // limit and the text is cut to fit the rest.
    EXPECT_NEAR(cut.size, 20 * ui::min_fit_fraction, 0.01);
    EXPECT_TRUE(cut.text.ends_with("...")) << cut.text;
    EXPECT_LE(painter.text_width(cut.size, 0, cut.text), full * 0.4f);
    // The cut falls after a whole word when that keeps most of the text,
    // else inside the word.
    const float small = 20 * ui::min_fit_fraction;
    // The room is measured at the smallest size, where the cutting takes place. It would hold "Ti"
    // of the last word, but going back to "Nocturne" loses little, so the cut falls there. In the
    // next case going back would leave just "A", so the long word is cut inside.
    const ui::FittedText words =
        ui::fit_text(painter, 20, 0, "A Rather Long Nocturne Title",
                     painter.text_width(small, 0, "A Rather Long Nocturne Ti...") + 0.5f);
    EXPECT_EQ(words.text, "A Rather Long Nocturne...");
    const ui::FittedText inside =
        ui::fit_text(painter, 20, 0, "A Supercalifragilistic",
                     painter.text_width(small, 0, "A Supercali...") + 0.5f);
    EXPECT_EQ(inside.text, "A Supercali...");
    // A cut never splits a character of several bytes.
    const ui::FittedText accented = ui::fit_text(painter, 20, 0, "Été éternel à Ménilmontant", 90);
    EXPECT_TRUE(accented.text.ends_with("..."));
    // In UTF-8 a byte from 0xC0 up starts a character of several bytes, and the following ones
    // have the form 10xxxxxx. The loop runs to the last byte before the three dots: if that were a
    // lone first byte, the next would be a dot, 0x2E & 0xC0 = 0, and the check would fail.
    for (std::size_t i = 0; i + 3 < accented.text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(accented.text[i]);
        if (byte >= 0xC0) {
            EXPECT_EQ(static_cast<unsigned char>(accented.text[i + 1]) & 0xC0, 0x80);
        }
    }
    cairo_destroy(cr);
}

}  // namespace
}  // namespace velorin::testing

namespace velorin::testing {
namespace {

// The details panel and the grade badges, drawn from a list whose first two
// songs have bests (the first a full combo).
class SongsPanel : public SongsScreen {
  protected:
    // Needs a count of at least 1, since the first song is given the long title. The best run is
    // written to the save folder before game_over creates the game that reads it. Song 0 has the
    // full score, song 1 half of it and later songs none.
    std::unique_ptr<Game> scored_list(std::size_t count) {
        put("save/best_runs.cfg", "10000000 2027-01-03 fc song0.track\n");
        std::vector<std::pair<std::string, std::string>> files;
        for (std::size_t i = 0; i < count; ++i)
            files.emplace_back(fmt_name(i), titled("Etude " + std::to_string(i)));
        files[0].second = titled(std::string(variations_title));
        return game_over(files, "10000000 song0.track\n5000000 song1.track\n");
    }

    // Must use the same size and the same character's picture as render(), so that the panel
    // worked out from this frame is the one that was drawn.
    ui::Frame frame_of(const Game& game, int width, int height) {
        return ui::Frame::fit(width, height,
                              art_.at(game.menu().character_index()).background_aspect());
    }
};

// Rectangles that merely share an edge do not overlap: one ending at x = 10 and one starting at 10
// fail the strict comparison.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(SongsPanel, StandsBesideTheListAtEverySizeAndTellsTheHighlightedSong) {
    auto g = scored_list(8);
    g->open_songs();
    g->highlight_song(0);
    struct Size {
        int width, height;
    };
    for (const Size size :
         {Size{1280, 720}, Size{640, 360}, Size{720, 1280}, Size{2560, 720}, Size{1024, 768}}) {
        const std::string name =
            "songs-panel-" + std::to_string(size.width) + "x" + std::to_string(size.height);
        const Picture pic =
            render(*g, with_current<ui::draw_songs, songs_view>(), name, size.width, size.height);
        const ui::Frame frame = frame_of(*g, size.width, size.height);
        // Read after render(), which sets the window size that the rows are laid out for; the same
        // game goes through all the sizes.
        const auto rows = g->menu().rows();
        const auto panel = ui::details_panel(frame, rows);
        ASSERT_TRUE(panel) << name;
        for (const MenuRow& row : rows) EXPECT_FALSE(overlaps(*panel, row.rect)) << name;
        EXPECT_GE(panel->x, 0) << name;
        EXPECT_LE(panel->x + panel->w, frame.width) << name;
        EXPECT_GE(panel->w, 300 * frame.scale) << name << ": room for the details";
        // The whole title in gold along the panel's top, over two lines.
        const float s = frame.scale;
        for (float line : {0.0f, 22.0f}) {
            const float y = panel->y + (16 + 9 + line) * s;
            // The amount of ink grows with the square of the scale, so the limit does too: 40
            // pixels at scale 1 become 10 at scale 0.5.
            EXPECT_GT(pic.count(panel->x + 16 * s, y - 5 * s, panel->x + panel->w - 16 * s,
                                y + 5 * s, gold),
                      static_cast<int>(40 * s * s))
                << name << ": title line at " << line;
        }
        // The grade badge of the best at the panel's bottom part: an S in gold.
        auto badge_gold = [](Rgb c) { return c.r > 230 && c.g > 190 && c.g < 235 && c.b < 130; };
        EXPECT_GT(pic.count(panel->x + 16 * s, panel->y + 180 * s, panel->x + 45 * s,
                            panel->y + 230 * s, badge_gold),
                  static_cast<int>(100 * s * s))
            << name;
    }
}

TEST_F(SongsPanel, RowsShowTheGradeOfTheirBestAndAFullComboMark) {
    auto g = scored_list(3);
    g->open_songs();
    // The cursor rests on the song without a best, so the badges of the other two are seen on rows
    // that are not highlighted.
    g->highlight_song(2);
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-badges");
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 3u);
    // Rows follow the sort order, not the order of the files: by title "Twelve Variations" comes
    // after "Etude 2", so song 0 is not in the first row. The lambdas below look a song's row up
    // through this order.
    const std::vector<std::size_t>& order = g->song_order();
    auto badge = [&](std::size_t song, const std::function<bool(Rgb)>& ink) {
        for (const MenuRow& row : rows) {
            if (order[row.index] != song) continue;
            const Rect& r = row.rect;
            const float cx = r.x + r.w - 126;
            const float yc = r.y + r.h / 2;
            return pic.count(cx - 11, yc - 10, cx + 11, yc + 10, ink);
        }
        // A song without a row gives -1, which fails the checks for zero as well as those for a
        // minimum, so a missing row cannot pass as a missing badge.
        return -1;
    };
    auto fc_mark = [&](std::size_t song) {
        for (const MenuRow& row : rows) {
            if (order[row.index] != song) continue;
            const Rect& r = row.rect;
            const float yc = r.y + r.h / 2;
            // The box starts 2 pixels right of the badge's box, so the badge is not counted as the
            // mark.
            return pic.count(r.x + r.w - 113, yc - 6, r.x + r.w - 94, yc + 6,
                             [](Rgb c) { return c.r > 200 && c.g > 180 && c.b > 100; });
        }
        return -1;
    };
    auto s_gold = [](Rgb c) { return c.r > 230 && c.g > 190 && c.g < 235 && c.b < 130; };
    // The rank of half the score is taken from the game's own rules, so the test expects no fixed
    // letter or colour for it.
    const Rank second = rank_for(0.5f, Config::builtin());
    const Color colour = ui::grade_badge_colour(second);
    auto second_colour = [&](Rgb c) {
        // The colour's parts run from 0 to 1 and the picture's from 0 to 255. A margin of 12
        // allows for rounding and leaves out most of the blended edge pixels.
        return std::abs(c.r - colour.r * 255) < 12 && std::abs(c.g - colour.g * 255) < 12 &&
               std::abs(c.b - colour.b * 255) < 12;
    };
    EXPECT_GT(badge(0, s_gold), 150) << "S for the full score";
    EXPECT_GT(badge(1, second_colour), 150) << rank_name(second) << " for half of it";
    EXPECT_EQ(badge(2, s_gold), 0) << "no best, no badge";
    EXPECT_EQ(badge(2, second_colour), 0);
    EXPECT_GT(fc_mark(0), 8) << "the full combo's mark";
    EXPECT_EQ(fc_mark(1), 0);
}

TEST_F(SongsPanel, SearchAndSortAreWrittenAboveTheList) {
    auto g = scored_list(3);
    g->open_songs();
    const Rect first = g->menu().rows().front().rect;
    // Looks in the strip from 28 to 12 pixels above the first row; the callers pass the left half
    // for the search and the right half for the sort order.
    auto above = [&](const Picture& pic, float from, float to) {
        return pic.ink_columns(from, first.y - 28, to, first.y - 12, light);
    };
    const Picture plain = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-sort");
    const auto [sl, sr] = above(plain, first.x + first.w / 2, first.x + first.w);
    ASSERT_LT(sl, sr);
    EXPECT_NEAR(sr, first.x + first.w - 20, 3) << "\"Sort: Title (F3)\" right-aligned";
    EXPECT_NEAR(sr - sl, width_of(14, "Sort: Title (F3)"), 4);
    const auto [nl, nr] = above(plain, first.x, first.x + first.w / 2);
    EXPECT_GE(nl, nr) << "nothing typed, nothing written";

    // Typing on the song list searches at once, with no key to open or confirm it. The position of
    // the first row from before the typing still serves, as the search text is placed by the same
    // edge.
    tap(*g, Key::KeyE);
    tap(*g, Key::KeyT);
    const Picture typed = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-search");
    const auto [tl, tr] = above(typed, first.x, first.x + first.w / 2);
    ASSERT_LT(tl, tr);
    EXPECT_NEAR(tl, first.x + 20, 3);
    EXPECT_NEAR(tr - tl, width_of(14, "Search: et"), 4);
}

}  // namespace
}  // namespace velorin::testing

namespace velorin::testing {
namespace {

TEST_F(SongsScreen, WhileTheLibraryIsReadTheListSaysHowFarItIs) {
    auto g = game_with(0);
    std::atomic<bool> release{false};
    // The reader runs beside the test and is held in its loop until release is set, so the picture
    // is taken while the reading is certain to be unfinished.
    g->read_library([&](songs::ReadProgress* progress) {
        progress->done = 340;
        progress->total = 1000;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<songs::Listing>{};
    });
    // Waits for the reader's numbers to arrive, for at most 500 sleeps of 1 ms, so that a reader
    // that never starts cannot hang the test.
    for (int i = 0; i < 500 && g->library_reading()->second == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g->open_songs();
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-reading");
    // Set before the first ASSERT, because a failed one returns from the test and the reader would
    // go on looping.
    release = true;
    const auto [l, r] = pic.ink_columns(0, 220, 1280, 240, light);
    ASSERT_LT(l, r);
    EXPECT_NEAR((l + r) / 2.0f, 640, 3);
    EXPECT_NEAR(r - l, width_of(16, "Reading songs 340 / 1000"), 6) << "and not \"No songs found\"";
}

TEST_F(SongsScreen, AListThatFillsSaysHowFarUnderItsRows) {
    auto g = game_with(0);
    std::atomic<bool> release{false};
    // Hands the reader's progress object to the test, which publishes songs through it while the
    // reader waits. It is atomic because one thread writes it and the other polls it.
    std::atomic<songs::ReadProgress*> handed{nullptr};
    g->read_library([&](songs::ReadProgress* progress) {
        handed = progress;
        progress->done = 2;
        progress->total = 1000;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::vector<songs::Listing>{};
    });
    for (int i = 0; i < 500 && !handed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    handed.load()->publish({{song("a.track", titled("Alpha")), songs::SongSource::Assets, {}},
                            {song("b.track", titled("Bravo")), songs::SongSource::Assets, {}}});
    // One update after the publishing, the two songs are to be in the list although the reading
    // has not ended.
    g->update();
    g->open_songs();
    const Picture pic = render(*g, with_current<ui::draw_songs, songs_view>(), "songs-filling");
    release = true;
    const auto rows = g->menu().rows();
    ASSERT_EQ(rows.size(), 2u);
    const Rect& first = rows.front().rect;
    // Nothing but the rows' own text crosses the first row.
    EXPECT_EQ(pic.count(first.x + 130, first.y + 2, first.x + 270, first.y + first.h - 2, light),
              0);
    // The line stands under the space of six full rows, not under the two present, so it keeps its
    // place while the list fills.
    const float under = first.y + first.h * 6 + 16;
    // The left half is enough: the text starts 44 pixels inside the row, in line with the titles,
    // and the right half is where a position would stand.
    const auto [l, r] = pic.ink_columns(first.x, under - 8, first.x + first.w / 2, under + 8,
                                        [](Rgb c) { return c.r > 150 && c.g > 120; });
    ASSERT_LT(l, r);
    EXPECT_NEAR(l, first.x + 44, 3);
    EXPECT_NEAR(r - l, width_of(14, "Reading songs 2 / 1000"), 6);
}

}  // namespace
}  // namespace velorin::testing
