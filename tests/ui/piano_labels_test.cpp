// Pictures of the labelled piano keyboard in both layouts, on today's 30 keys
// and on a 61-key keyboard, and of a piano run with the rows layout. The
// pictures are kept in the build folder (test-pictures/) to be looked at; the
// checks count the pixels of each label's ink where it must be, and none
// where no label is.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "font_fixture.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "game/view/piano_keys.hpp"
#include "store/save_dir.hpp"
#include "support/temp_dir.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/key_labels.hpp"
#include "ui/view/piano_view.hpp"

namespace velorin::ui::piano_view {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

Rgb at(const Canvas& canvas, float x, float y) {
    const std::uint32_t p =
        canvas.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
            static_cast<int>(p & 0xff)};
}

void save(const Canvas& canvas, const std::string& name) {
    const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
    fs::create_directories(dir);
    ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), (dir / name).c_str()),
              CAIRO_STATUS_SUCCESS);
}

// The pixels within a box of half-size (hw, hh) around `centre` that pass `ink`.
template <typename Ink>
int count(const Canvas& canvas, Point centre, float hw, float hh, Ink ink) {
    int n = 0;
    for (float y = centre.y - hh; y <= centre.y + hh; y += 1.0f) {
        for (float x = centre.x - hw; x <= centre.x + hw; x += 1.0f) {
            if (ink(at(canvas, x, y))) ++n;
        }
    }
    return n;
}

bool dark_ink(Rgb p) {
    return std::max({p.r, p.g, p.b}) < 90;
}
bool light_ink(Rgb p) {
    return std::min({p.r, p.g, p.b}) > 170;
}
// The note names' brown on the keys and gold under them; the keys are cream.
bool warm_ink(Rgb p) {
    return p.r > 90 && p.r - p.b > 80;
}

// Every key shows its letter and note name, and no other key shows either;
// keys outside the window are shaded and the band lies under the window.
void expect_faces(const Canvas& canvas, const Rect& board, const PianoKeysView& keys, float scale,
                  const std::string& what) {
    const auto n = static_cast<std::uint32_t>(keys.keys.size());
    for (std::uint32_t key = 0; key < n; ++key) {
        const PianoKeyFace& face = keys.keys[key];
        if (face.down) continue;
        const Rect rect = key_rect(board, key, n);
        const LabelPlace place = label_place(board, key, n, scale);
        const bool black = is_black(key);
        const float size = letter_size(place, face.letter);
        const float hw = std::min(0.5f * size, rect.w / 2.0f - 2.0f * scale);
        const int letter =
            count(canvas, place.letter, hw, 0.5f * size, black ? light_ink : dark_ink);
        const std::string where = what + ", key " + std::to_string(key);
        if (face.letter.empty()) {
            EXPECT_EQ(letter, 0) << where << " has no letter";
        } else {
            // A punctuation mark has less ink than a letter.
            const bool mark =
                std::string_view(",.;'/-[").find(face.letter) != std::string_view::npos;
            EXPECT_GE(letter, mark ? 2 : 4) << where << " shows " << face.letter;
        }
        if (!black) {
            const int note =
                count(canvas, place.note, std::min(place.note_size, rect.w / 2.0f - 2.0f),
                      0.45f * place.note_size, warm_ink);
            if (face.note.empty()) {
                EXPECT_EQ(note, 0) << where << " has no name";
            } else {
                EXPECT_GE(note, 4) << where << " shows " << face.note;
            }
            // Shaded outside the window: the cream at the key's left edge.
            const Rgb key_colour =
                at(canvas, rect.x + 2.5f * scale, rect.y + rect.h - 2.0f * scale);
            const bool inside = !keys.window || keys.window->contains(key);
            if (inside) {
                EXPECT_GT(key_colour.r, 170) << where << " is lit";
            } else {
                EXPECT_LT(key_colour.r, 140) << where << " is shaded";
            }
        }
    }
    if (!keys.window) return;
    const Rect band = window_band(board, *keys.window, n, scale);
    ASSERT_GT(band.w, 0.0f) << what;
    const float y = band.y + band.h / 2.0f;
    const Rgb on = at(canvas, band.x + band.w / 2.0f, y);
    EXPECT_GT(on.r, 200) << what << ": the band is gold";
    EXPECT_LT(on.b, 160) << what << ": the band is gold";
    for (const float x : {band.x - 4.0f * scale, band.x + band.w + 4.0f * scale}) {
        if (x <= board.x || x >= board.x + board.w) continue;
        EXPECT_LT(at(canvas, x, y).r, 60) << what << ": no band beyond the window at " << x;
    }
}

class PianoLabels : public FontTest {
  protected:
    // The keyboard of the placeholder character's track at 1280 x 720: 537.6
    // pixels wide, as deep as 2.7 of its white keys.
    static Rect board(std::uint32_t key_count) {
        const float w = 537.6f;
        return {40.0f, 20.0f, w, keyboard_depth * w / static_cast<float>(whites_below(key_count))};
    }

    Canvas draw(const Rect& rect, const PianoKeysView& keys) {
        Canvas canvas(static_cast<std::uint32_t>(rect.w + 80.0f), 150);
        cairo_t* cr = cairo_create(canvas.surface());
        {
            Painter painter(cr, font(), 1.0f);
            painter.clear(Color{0.10f, 0.07f, 0.16f, 1.0f});
            draw_keyboard(painter, rect, keys);
        }
        cairo_destroy(cr);
        return canvas;
    }
};

TEST_F(PianoLabels, EachLayoutAndLabelChoiceOnThirtyAndSixtyOneKeys) {
    struct Case {
        std::string name;
        KeyboardLayout layout;
        std::uint32_t keys;
        std::int32_t base;
        std::int32_t window;
        KeyLabels labels;
        bool window_shown;
    };
    const Case cases[] = {
        {"zigzag_30", KeyboardLayout::zigzag, 30, -9, 0, KeyLabels::letters, false},
        {"rows_30_low", KeyboardLayout::rows, 30, -9, 0, KeyLabels::letters, true},
        {"rows_30_high", KeyboardLayout::rows, 30, -9, 12, KeyLabels::letters, true},
        {"notes_30", KeyboardLayout::zigzag, 30, -9, 0, KeyLabels::notes, false},
        {"off_rows_30", KeyboardLayout::rows, 30, -9, 12, KeyLabels::off, true},
        {"zigzag_61", KeyboardLayout::zigzag, 61, -33, 24, KeyLabels::letters, true},
        {"rows_61", KeyboardLayout::rows, 61, -33, 24, KeyLabels::letters, true},
        {"rows_61_top", KeyboardLayout::rows, 61, -33, 48, KeyLabels::letters, true},
        {"notes_61", KeyboardLayout::rows, 61, -33, 24, KeyLabels::notes, true},
    };
    for (const Case& c : cases) {
        const ComputerKeys computer(c.layout, c.keys, c.base, c.window);
        const PianoKeysView keys = key_faces(computer, c.base, c.labels);
        ASSERT_EQ(keys.keys.size(), c.keys);
        EXPECT_EQ(keys.window.has_value(), c.window_shown) << c.name;
        const Rect rect = board(c.keys);
        const Canvas canvas = draw(rect, keys);
        save(canvas, "piano_labels_" + c.name + ".png");
        expect_faces(canvas, rect, keys, 1.0f, c.name);
    }
}

TEST_F(PianoLabels, NamesMoveUnderNarrowKeysAndLettersStayReadable) {
    // 30 keys: letter (14.3 px) over name (10.2 px) below the black keys.
    const LabelPlace wide = label_place(board(30), 0, 30, 1.0f);
    EXPECT_FALSE(wide.note_below);
    EXPECT_NEAR(wide.letter_size, 0.48f * 537.6f / 18.0f, 0.01f);
    EXPECT_LT(wide.letter.y, wide.note.y);
    EXPECT_GT(wide.letter.y - wide.letter_size / 2.0f, board(30).y + black_depth * board(30).h);
    // 61 keys are 40 px deep: the name goes under the keyboard, and the
    // letters keep at least 10 px.
    const Rect narrow_board = board(61);
    const LabelPlace narrow = label_place(narrow_board, 0, 61, 1.0f);
    EXPECT_TRUE(narrow.note_below);
    EXPECT_GT(narrow.note.y, narrow_board.y + narrow_board.h);
    EXPECT_FLOAT_EQ(narrow.letter_size, 10.0f);
    // Everything scales with the window.
    const Rect doubled{0, 0, 2.0f * 537.6f, 2.0f * board(30).h};
    EXPECT_NEAR(label_place(doubled, 0, 30, 2.0f).letter_size, 2.0f * wide.letter_size, 0.01f);
}

// A real run in the rows layout: the window starts where the song's notes
// lie, and the keyboard shows its letters there and the band under it.
TEST_F(PianoLabels, APianoRunInTheRowsLayout) {
    auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
    ASSERT_TRUE(song.has_value()) << song.error().display();
    std::vector<songs::LibrarySong> list;
    list.push_back(std::move(*song));
    const testing::TempDir save_dir;
    testing::put(save_dir / "settings.cfg", "keyboard_layout rows\n");
    Game g(Config::builtin(), {}, std::move(list), SaveDir(save_dir.path()));
    g.set_window_size(1280, 720);
    g.set_all_modes(SongMode::Piano);
    g.set_autopilot(true);
    g.start_song(0);
    while (g.menu().screen() == Screen::Play && g.run().song_time() < 6.0f) g.update();
    ASSERT_EQ(g.menu().screen(), Screen::Play);
    const PianoPlay* piano = g.run().session()->piano();
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(piano->computer_keys().layout(), KeyboardLayout::rows);

    auto renderer = Renderer::load(std::vector<Character>{Character::placeholder()});
    ASSERT_TRUE(renderer.has_value()) << renderer.error().display();
    Canvas canvas;
    const Scene scene = scene_of(g);
    renderer->draw(canvas, scene);
    save(canvas, "play_piano_rows_1280x720.png");
    const PianoKeysView& keys = scene.play->piano_keys;
    ASSERT_TRUE(keys.window.has_value());
    const Frame frame = picture_frame(renderer->art(), scene);
    expect_faces(canvas, keyboard_rect(frame, Character::placeholder().layout), keys, frame.scale,
                 "rows run");
}

}  // namespace
}  // namespace velorin::ui::piano_view
