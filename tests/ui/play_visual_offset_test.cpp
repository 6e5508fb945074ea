// The visual offset moves where notes are drawn and nothing else: a run
// drawn with +100 ms shows its notes where the same run shows them 100 ms
// later, in lanes and in piano mode, while judgement keeps the song time.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "game/view/make_views.hpp"
#include "ui/render/canvas.hpp"
#include "ui/render/renderer.hpp"
#include "ui/view/play_view.hpp"

namespace velorin::ui {
namespace {

namespace fs = std::filesystem;

class VisualOffset : public ::testing::TestWithParam<SongMode> {
  protected:
    static void SetUpTestSuite() {
        auto loaded = Renderer::load(std::vector<Character>{Character::placeholder()});
        ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
        renderer_ = new Renderer(std::move(*loaded));
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
    }

    // The fixture song 8 s into an autopilot run, with the visual offset
    // set through its settings row.
    std::unique_ptr<Game> run_with_offset(int steps_of_5_ms) {
        auto song = songs::read_song("tests/fixtures/game/autopilot.track", std::nullopt);
        EXPECT_TRUE(song.has_value()) << song.error().display();
        std::vector<songs::LibrarySong> list;
        list.push_back(std::move(*song));
        auto g = std::make_unique<Game>(Config::builtin(), std::vector<Character>{},
                                        std::move(list), std::nullopt);
        for (int i = 0; i < std::abs(steps_of_5_ms); ++i)
            g->adjust_setting(Setting::VisualOffset, steps_of_5_ms > 0 ? 1 : -1);
        g->set_all_modes(GetParam());
        g->set_autopilot(true);
        g->start_song(0);
        while (g->menu().screen() == Screen::Play && g->run().song_time() < 8.0f) g->update();
        return g;
    }

    Canvas draw(const PlayView& view, const std::string& name) {
        Canvas canvas(1280, 720);
        cairo_t* cr = cairo_create(canvas.surface());
        {
            Painter painter(cr, renderer_->font(), 1.0f);
            draw_play(painter, Frame::fit(1280, 720, default_aspect), renderer_->art().at(0), view);
        }
        cairo_destroy(cr);
        cairo_surface_flush(canvas.surface());
        const fs::path dir = fs::path(VELORIN_BINARY_DIR) / "test-pictures";
        fs::create_directories(dir);
        cairo_surface_write_to_png(canvas.surface(), (dir / name).c_str());
        return canvas;
    }

    static int differing(const Canvas& a, const Canvas& b) {
        int n = 0;
        for (std::uint32_t y = 0; y < 720; ++y)
            for (std::uint32_t x = 0; x < 1280; ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }

    inline static Renderer* renderer_ = nullptr;
};

TEST_P(VisualOffset, NotesAreDrawnWhereTheyWillBeThatMuchLater) {
    const std::string mode = GetParam() == SongMode::Piano ? "piano" : "lanes";
    auto g = run_with_offset(20);
    ASSERT_EQ(g->menu().settings().visual_offset_ms, 100);
    PlayView shifted = play_view(*g);
    ASSERT_FLOAT_EQ(shifted.visual_offset, 0.1f);
    shifted.length = 0;  // the progress bar, which follows the song time, stays empty
    // and so do the hit-error bar's ticks, which fade with the song time.
    shifted.hit_timing = HitTiming::off;
    PlayView plain = shifted;
    plain.visual_offset = 0;
    PlayView later = plain;
    later.song_time += 0.1f;

    const Canvas with_offset = draw(shifted, "visual_offset_" + mode + "_plus100.png");
    const Canvas without = draw(plain, "visual_offset_" + mode + "_none.png");
    const Canvas ahead = draw(later, "visual_offset_" + mode + "_100ms_later.png");
    EXPECT_EQ(differing(with_offset, ahead), 0) << "the notes of 100 ms later";
    EXPECT_GT(differing(with_offset, without), 500) << "the notes moved";
}

TEST_P(VisualOffset, JudgementKeepsTheSongTime) {
    // The same presses judge the same with and without the offset.
    auto plain = run_with_offset(0);
    auto shifted = run_with_offset(-40);
    ASSERT_EQ(shifted->menu().settings().visual_offset_ms, -200);
    ASSERT_NE(plain->run().session(), nullptr);
    ASSERT_NE(shifted->run().session(), nullptr);
    EXPECT_EQ(plain->run().session()->counts(), shifted->run().session()->counts());
    EXPECT_GT(plain->run().session()->combo(), 0u);
    EXPECT_FLOAT_EQ(plain->run().song_time(), shifted->run().song_time());
}

INSTANTIATE_TEST_SUITE_P(Modes, VisualOffset, ::testing::Values(SongMode::Lanes, SongMode::Piano),
                         [](const auto& info) {
                             return info.param == SongMode::Piano ? "Piano" : "Lanes";
                         });

}  // namespace
}  // namespace velorin::ui
