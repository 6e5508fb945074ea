// The play picture at the slowest and fastest note speeds: a game over a song
// of steady notes (one every quarter second, climbing over the lanes) at the
// same song time, drawn by the renderer with a
// fall time of 0.5 s and of 3.0 s. Every note still to come lies where its
// time and the speed put it, so the fast fall shows a few notes spread far
// apart and the slow one many bunched together. The pictures are kept in the
// build folder (test-pictures/) to be looked at.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game_fixture.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/track_geometry.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;
using testing::GameTest;

// Eighty notes a quarter second apart on pitches that climb and fall again.
std::string steady_song() {
    std::string text =
        "# Meta\ntitle Steady\n\n# Songs\n## main\ntempo 120\nlength 44\nlayer Lead\n\n"
        "# Layers\n## Lead\n";
    const int pitches[] = {0, 4, 7, 12, 7, 4};
    for (int i = 0; i < 80; ++i)
        text += "sine " + std::to_string(i * 0.5) + " " + std::to_string(pitches[i % 6]) + " 0.4\n";
    return text;
}

int brightness(const Canvas& canvas, float x, float y) {
    const std::uint32_t p =
        canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
}

Point centre(const Quad& quad) {
    Point c{0, 0};
    for (const Point& p : quad) {
        c.x += p.x / 4;
        c.y += p.y / 4;
    }
    return c;
}

struct Drawn {
    int notes_due = 0;  // on their way down the visible part of the track
    int shown = 0;      // of those, drawn where their time puts them
    int gaps = 0;       // gaps between notes of a lane that are wide on the screen
    int dark_gaps = 0;  // of those, dark in the middle
};

// The game at `seconds` of song time with the fall time stepped to `speed`.
Drawn draw_at_speed(songs::LibrarySong song, float speed, std::uint32_t width, std::uint32_t height,
                    const std::string& name) {
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(song));
    Game game(Config::builtin(), {}, std::move(list), std::nullopt);
    game.set_window_size(static_cast<float>(width), static_cast<float>(height));
    game.set_autopilot(true);
    while (game.menu().note_speed() < speed - 1e-3f) game.adjust_setting(Setting::NoteSpeed, +1);
    while (game.menu().note_speed() > speed + 1e-3f) game.adjust_setting(Setting::NoteSpeed, -1);
    game.start_song(0);
    while (game.menu().screen() == Screen::Play && game.run().song_time() < 8.0f) game.update();
    EXPECT_FLOAT_EQ(game.run().fall_time(), speed);

    auto renderer = Renderer::load(std::vector<Character>{Character::placeholder()});
    EXPECT_TRUE(renderer.has_value());
    const Scene scene = scene_of(game);
    Canvas canvas;
    renderer->draw(canvas, scene);
    const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
    fs::create_directories(dir);
    cairo_surface_write_to_png(canvas.surface(), (dir / name).c_str());

    const Frame frame = picture_frame(renderer->art(), scene);
    const TrackGeometry track(frame, game.menu().character().layout);
    const float now = game.run().song_time();
    const Play& play = *game.run().session()->lanes();
    Drawn drawn;
    // Notes past the first quarter of their fall (faded in, not tiny) and
    // clear of the strike line's glow.
    const auto fraction = [&](float time) { return 1.0f - (time - now) / speed; };
    std::array<std::optional<float>, 4> last{};
    for (const ChartNote& note : play.notes()) {
        const float f = fraction(note.time);
        if (f < 0.25f || f > 0.9f) continue;
        ++drawn.notes_due;
        const Point c = centre(track.note_quad(static_cast<int>(note.lane), f));
        if (brightness(canvas, c.x, c.y) > 250) ++drawn.shown;
        // The middle between two notes of a lane that lie at least three
        // note heights apart is the dark track.
        const Quad quad = track.note_quad(static_cast<int>(note.lane), f);
        const float note_height = quad[2].y - quad[1].y;
        if (auto& before = last[note.lane]) {
            const float y0 = track.fall_y(*before), y1 = track.fall_y(f);
            if (y0 - y1 > 3 * std::abs(note_height) + 4) {
                ++drawn.gaps;
                const float mid = fraction((note.time + (1 - *before) * speed + now) / 2);
                const Point m = centre(track.note_quad(static_cast<int>(note.lane), mid));
                if (brightness(canvas, m.x, m.y) < 200) ++drawn.dark_gaps;
            }
        }
        last[note.lane] = f;
    }
    return drawn;
}

TEST_F(GameTest, FastNotesSpreadAndSlowNotesBunch) {
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{640u, 360u}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const Drawn fast = draw_at_speed(song("steady.track", steady_song()), 0.5f, width, height,
                                         "note_speed_0.5_" + size + ".png");
        const Drawn slow = draw_at_speed(song("steady.track", steady_song()), 3.0f, width, height,
                                         "note_speed_3.0_" + size + ".png");
        ASSERT_GT(fast.notes_due, 0) << size;
        EXPECT_EQ(fast.shown, fast.notes_due) << size;
        EXPECT_EQ(slow.shown, slow.notes_due) << size;
        // Six times the time on the track: about six times the notes.
        EXPECT_GE(slow.notes_due, 4 * fast.notes_due) << size;
        EXPECT_EQ(fast.dark_gaps, fast.gaps) << size;
        EXPECT_EQ(slow.dark_gaps, slow.gaps) << size;
    }
}

}  // namespace
}  // namespace velorin::ui
