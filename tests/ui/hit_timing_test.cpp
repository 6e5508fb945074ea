// Under the judgement popup: the timing text's rules, the hit-error bar's
// geometry, and pictures of real runs (Nilo's hall, lanes and piano, at
// 1280 x 720 and 640 x 360) checked by pixels: the bands of the windows in
// their grade colours, a tick per recent hit, the caret at their mean, the
// text in the early or late colour, and nothing of it all with the setting off.
#include "ui/view/hit_timing.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "character/character.hpp"
#include "controls/key.hpp"
#include "game/piano/keyboard.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/piano_view.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

// A Perfect gets no text under either wording, and a Great without an error gets none either.
// Milliseconds are rounded to the nearest whole number with the sign kept: 0.1396 s reads +140 ms
// and -0.0234 s reads -23 ms.
TEST(TimingText, FollowsTheSettingAndTheErrorsSign) {
    struct Case {
        HitTiming timing;
        Grade grade;
        std::optional<float> error;
        const char* text;
    };
    const Case cases[] = {
        {HitTiming::early_late, Grade::Great, -0.06f, "EARLY"},
        {HitTiming::early_late, Grade::Good, 0.12f, "LATE"},
        {HitTiming::early_late, Grade::Perfect, 0.03f, ""},
        {HitTiming::early_late, Grade::Miss, std::nullopt, ""},
        {HitTiming::early_late, Grade::Great, std::nullopt, ""},
        {HitTiming::milliseconds, Grade::Great, 0.023f, "+23 ms"},
        {HitTiming::milliseconds, Grade::Great, -0.0234f, "-23 ms"},
        {HitTiming::milliseconds, Grade::Good, 0.1396f, "+140 ms"},
        {HitTiming::milliseconds, Grade::Perfect, -0.01f, ""},
        {HitTiming::off, Grade::Good, 0.12f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timing_text(c.timing, c.grade, c.error), c.text) << c.text;
}

TEST(HitBarGeometry, ErrorsLieAcrossTheGoodWindowEarlyLeft) {
    const HitBar bar = hit_bar({640.0f, 600.0f}, 0.5f, 0.14f);
    EXPECT_FLOAT_EQ(bar.centre.y, 600.0f + hit_bar_below_popup * 0.5f);
    EXPECT_FLOAT_EQ(bar.x_of(0.0f), 640.0f);
    EXPECT_FLOAT_EQ(bar.x_of(0.14f), 640.0f + 65.0f);
    EXPECT_FLOAT_EQ(bar.x_of(-0.07f), 640.0f - 32.5f);
    EXPECT_FLOAT_EQ(bar.x_of(0.5f), 705.0f) << "held at the end";
    EXPECT_FLOAT_EQ(bar.bottom(0.5f), 600.0f + hit_bar_reach * 0.5f);
    // A tick fades evenly over three seconds, and older ones stay at zero rather than going
    // negative.
    EXPECT_FLOAT_EQ(hit_tick_alpha(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(hit_tick_alpha(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(hit_tick_alpha(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(hit_tick_alpha(9.0f), 0.0f);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// The coordinates are truncated, not rounded, so 10.9 reads column 10.
Rgb at(const Canvas& canvas, float x, float y) {
    const std::uint32_t p =
        canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}
// Both ends are included after truncation: 10.2 to 12.9 covers columns 10, 11 and 12, and a
// rectangle of no height still covers one row. Nothing is clipped, so callers keep it inside the
// canvas.
int count(const Canvas& canvas, float x0, float y0, float x1, float y1, bool (*ink)(Rgb)) {
    int n = 0;
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x)
            if (ink(at(canvas, static_cast<float>(x), static_cast<float>(y)))) ++n;
    return n;
}

// The bands over the dark floor: the grade colours at about half strength.
bool perfect_band(Rgb c) {
    // Yellowish: blue has to fall clearly behind green.
    return c.r > 120 && c.g > 110 && c.b < c.g - 20;
}
bool great_band(Rgb c) {
    // Bluish: blue has to lead red by more than 30.
    return c.b > 120 && c.g > 100 && c.r < c.b - 30;
}
bool good_band(Rgb c) {
    // Violet: green is below red while blue stays strong.
    return c.b > 110 && c.r > 80 && c.g < c.r;
}
bool caret_ink(Rgb c) {
    // The limit on blue keeps the near-white of the ticks out, which needs more than 190 of it.
    return c.r > 200 && c.g > 160 && c.b < 150;
}
bool tick_ink(Rgb c) {
    return c.r > 200 && c.g > 200 && c.b > 190;
}
bool late_ink(Rgb c) {
    // The mirror of early_ink: each wants its own channel over 40 ahead of the other, so no pixel
    // passes both.
    return c.r > 150 && c.b < c.r - 40;
}
bool early_ink(Rgb c) {
    return c.b > 150 && c.r < c.b - 40;
}

// Scans the characters once for the suite and plays a game up to a moment worth drawing. The asset
// and song paths are relative, so the tests have to run from the folder that holds both `assets`
// and `tests`.
class HitTimingPicture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        characters_ =
            new std::vector<Character>(scan("assets/characters", [](std::string_view) {}));
    }
    static void TearDownTestSuite() {
        delete characters_;
        characters_ = nullptr;
    }

    // Nilo's game over the fixture song, stepped until the popup has just
    // shown a Great or Good with at least eight hits behind it. The autopilot
    // plays the lanes; the piano's autopilot strikes every note on time, so
    // piano notes are played here at set distances from their starts.
    static std::unique_ptr<Game> run(SongMode mode, float w, float h) {
        auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
        // EXPECT rather than ASSERT, since a fatal assertion returns no value and this function
        // has to return a game.
        EXPECT_TRUE(song.has_value()) << song.error().display();
        std::vector<songs::LibrarySong> list;
        if (song) list.push_back(std::move(*song));
        auto game =
            std::make_unique<Game>(Config::builtin(), std::vector<Character>{characters_->front()},
                                   std::move(list), std::nullopt);
        game->set_window_size(w, h);
        game->set_all_modes(mode);
        game->set_autopilot(mode == SongMode::Lanes);
        game->start_song(0);
        // Asks for a Great or Good because a Perfect shows no text, and for an alpha above 0.9 so
        // that the text's colour is strong enough to count. The popup is found in the piano's own
        // state in piano mode, and in the run's effects for the lanes.
        const auto ready = [&] {
            const Session* session = game->run().session();
            if (!session || session->hits().all().size() < 8) return false;
            const auto shown = mode == SongMode::Piano ? shown_judgement(*session->piano())
                                                       : shown_judgement(game->run().effects());
            return shown && shown->error && shown->alpha > 0.9f &&
                   (shown->grade == Grade::Great || shown->grade == Grade::Good);
        };
        // Ends after 100000 updates or when the game leaves the play screen, even if the popup
        // never came. The game is returned in either case, so the caller checks the screen and the
        // popup itself.
        if (mode == SongMode::Lanes) {
            for (int i = 0; i < 100000 && game->menu().screen() == Screen::Play && !ready(); ++i)
                game->update();
            return game;
        }
        constexpr float step = 1.0f / 60.0f;
        // Early and late presses in turn, so the ticks spread over both sides of the bar. By the
        // parts of the bar probed below, 0.07 and -0.08 lie in the great band, 0.12 in the good
        // one and the other two in the perfect one.
        constexpr float offsets[] = {0.07f, -0.03f, 0.01f, -0.08f, 0.12f};
        const auto notes = game->run().session()->piano()->judge().notes();
        for (std::size_t i = 0; i < notes.size() && !ready(); ++i) {
            // The offsets repeat after five notes: the sixth note is again struck 0.07 s after its
            // start.
            const float press = notes[i].start + offsets[i % std::size(offsets)];
            while (game->menu().screen() == Screen::Play && game->run().song_time() < press)
                game->update();
            const Key key = key_of(notes[i].key);
            // Updates come at whole steps, so the song time is usually past the wanted press
            // already. The last argument is the distance from that press to the song time one step
            // on: for a press at 2.07 s met at 2.08 s it is 0.0267 s. Without it the error would
            // depend on where the steps fall.
            game->handle_key(key, true, game->run().song_time() + step - press);
            game->update();
            // Let go before the next note, which may need the same key pressed afresh.
            game->handle_key(key, false);
        }
        return game;
    }

    // The physical key that plays piano key `step`.
    static Key key_of(std::uint32_t step) {
        // Searches backwards through step_of, as the mapping is only given from key to piano step;
        // the first key that fits wins. When none does, the test is marked as failed but runs on
        // with a default key.
        for (std::size_t i = 0; i < key_count; ++i) {
            const Key key = static_cast<Key>(i);
            if (step_of(key_name(key)) == step) return key;
        }
        ADD_FAILURE() << "no key plays piano key " << step;
        return Key{};
    }

    static inline std::vector<Character>* characters_ = nullptr;
};

// Plays one run for each mode and window size, then draws that same moment under the three
// settings. The picture with the setting off is the control: ink found in the others has to be
// absent there, which shows that it comes from the bar or text and not from the hall behind.
TEST_F(HitTimingPicture, BarTicksCaretAndTextUnderThePopup) {
    // Loaded with the same single character that run gives the game, so both lists agree on the
    // character's index.
    auto loaded = Renderer::load(std::vector<Character>{characters_->front()});
    ASSERT_TRUE(loaded) << loaded.error().display();
    const Renderer& renderer = *loaded;
    for (const SongMode mode : {SongMode::Lanes, SongMode::Piano}) {
        for (const auto& [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{640.0f, 360.0f}}) {
            const std::string name = std::string(mode == SongMode::Piano ? "piano" : "lanes") +
                                     "_" + std::to_string(static_cast<int>(w)) + "x" +
                                     std::to_string(static_cast<int>(h));
            SCOPED_TRACE(name);
            auto g = run(mode, w, h);
            // Fatal, because the session is dereferenced next and the checks need a run still in
            // play.
            ASSERT_EQ(g->menu().screen(), Screen::Play);
            const Session& session = *g->run().session();
            const Scene base = scene_of(*g);
            const Frame frame = picture_frame(renderer.art(), base);
            const float s = frame.scale;
            const Layout& layout = characters_->front().layout;
            // The two modes place their popup differently. The bar and the text are both measured
            // from this point, so a wrong one would move each probe below.
            const Point popup = mode == SongMode::Piano
                                    ? piano_view::popup_point(frame, layout)
                                    : popup_point(TrackGeometry(frame, layout), s);
            const HitBar bar = hit_bar(popup, s, Config::builtin().good_window);
            const auto shown = mode == SongMode::Piano ? shown_judgement(*session.piano())
                                                       : shown_judgement(g->run().effects());
            ASSERT_TRUE(shown && shown->error);

            std::vector<Canvas> pictures;
            for (const HitTiming timing :
                 {HitTiming::early_late, HitTiming::milliseconds, HitTiming::off}) {
                // A copy for each setting. The game is not stepped between the pictures, so the
                // hits, the fading and the popup are the same in all three.
                Scene scene = base;
                scene.play->hit_timing = timing;
                Canvas canvas;
                renderer.draw(canvas, scene);
                const char* word = timing == HitTiming::off            ? "off"
                                   : timing == HitTiming::milliseconds ? "ms"
                                                                       : "early_late";
                // Written for people to look at; the checks below read the canvases, not these
                // files.
                const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
                fs::create_directories(dir);
                cairo_surface_write_to_png(
                    canvas.surface(), (dir / ("hit_timing_" + name + "_" + word + ".png")).c_str());
                pictures.push_back(std::move(canvas));
            }
            const Canvas& on = pictures[0];
            const Canvas& ms = pictures[1];
            const Canvas& off = pictures[2];

            // The bands: each window's own part of the bar, on both sides,
            // away from the centre line.
            const float y = bar.centre.y;
            // One unit less than the band's half height, which keeps the count off its upper and
            // lower edges.
            const float band = (hit_bar_band_half_height - 1.0f) * s;
            // At least 1, so in a small window the least count asked for stays at 4 or 8 pixels
            // instead of shrinking with the scale.
            const float px = std::max(s, 1.0f);
            for (const float side : {-1.0f, 1.0f}) {
                // Takes errors in seconds, without sign. On the early side the larger error lies
                // further left, so the two ends are put in order before counting.
                auto part = [&](float a, float b, bool (*ink)(Rgb)) {
                    const float x0 = bar.x_of(side * a), x1 = bar.x_of(side * b);
                    return count(on, std::min(x0, x1), y - band, std::max(x0, x1), y + band, ink);
                };
                // The three ranges leave gaps, such as 0.04 to 0.05, so that pixels near the
                // border of two bands are not counted for either.
                EXPECT_GT(part(0.01f, 0.04f, perfect_band), 4 * px) << "perfect band " << side;
                EXPECT_GT(part(0.05f, 0.085f, great_band), 4 * px) << "great band " << side;
                EXPECT_GT(part(0.095f, 0.135f, good_band), 4 * px) << "good band " << side;
            }
            EXPECT_EQ(
                count(off, bar.x_of(-0.14f), y - band, bar.x_of(0.14f), y + band, perfect_band) +
                    count(off, bar.x_of(-0.14f), y - band, bar.x_of(0.14f), y + band, great_band),
                0)
                << "no bar with the setting off";

            // A tick at the latest hit's error, reaching above the bands.
            const TimedHit last = session.hits().recent().back();
            const float tx = bar.x_of(last.error);
            // Half a unit below the tick's upper end, as y grows downwards. Two rows and about two
            // columns to each side are searched, which allows for rounding of the tick's place.
            const float above = y - (hit_bar_tick_half_height - 0.5f) * s;
            EXPECT_GT(count(on, tx - 2, above, tx + 2, above + 1, tick_ink), 0) << "latest tick";
            // The caret under the bar at the mean of the recent hits.
            const float cx = bar.x_of(mean_error(session.hits().recent()));
            // One unit below the tick's lower end, then 0.7 of the caret's height further down.
            const float cy =
                y + (hit_bar_tick_half_height + 1.0f + 0.7f * hit_bar_caret_height) * s;
            EXPECT_GT(count(on, cx - 2 * s, cy - s, cx + 2 * s, cy + s, caret_ink), 0) << "caret";
            EXPECT_EQ(count(off, cx - 2 * s, cy - s, cx + 2 * s, cy + s, caret_ink), 0);
            EXPECT_LE(bar.bottom(s), frame.height) << "the caret stays in the window";

            // The text under the popup, in the colour of its side.
            const Point t = timing_point(popup, s);
            const float half_h = 0.5f * timing_size * s;
            // The sign of the popup's error picks the colour, with zero taken as late. Both
            // wordings are looked for in the same colour and the same box, 60 units to each side
            // of the text's point, so the length of the text does not matter.
            auto ink_of = [&](const Canvas& c) {
                return count(c, t.x - 60 * s, t.y - half_h, t.x + 60 * s, t.y + half_h,
                             *shown->error < 0 ? early_ink : late_ink);
            };
            EXPECT_GT(ink_of(on), 8 * px) << (*shown->error < 0 ? "EARLY" : "LATE");
            EXPECT_GT(ink_of(ms), 8 * px) << "milliseconds";
            EXPECT_EQ(ink_of(off), 0) << "nothing with the setting off";
        }
    }
}

}  // namespace
}  // namespace velorin::ui
