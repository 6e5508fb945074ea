/*
 * Pins down the rules a clip's format must meet, the arithmetic that turns a frame rate into ticks
 * and samples, and the length and path of a requested clip. The format tests start from the
 * default Format, 1280x720 at 60 ticks a second, or from Format::offscreen, then change fields or
 * pick a rate. The outcome comes back from validate or with_fps as success or as an error whose
 * display text is compared in full, so rewording a message breaks these tests.
 */
#include "capture/format.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "capture/record.hpp"

namespace velorin::capture {
namespace {

Format valid() {
    return Format{};
}

TEST(FormatTest, ValidationNamesTheFirstBrokenRule) {
    struct Case {
        const char* name;
        Format format;
        const char* message;  // empty: valid
    };
    // Changes a fresh copy of the default, so a message can be traced to the fields set in that
    // row alone.
    auto with = [](auto change) {
        Format format = valid();
        change(format);
        return format;
    };
    // 65534 is the largest even size within the limit and 65536 the next even one, which is
    // refused. The row with width 3 and tick rate 0 breaks two rules and expects the size message,
    // which fixes the order of the checks. The audio row sets 44110, which leaves 10 when divided
    // by 60; 44100 is 735 times 60 and would be a multiple.
    const Case cases[] = {
        {"default", valid(), ""},
        {"smallest", with([](Format& f) { f.width = f.height = 2; }), ""},
        {"largest", with([](Format& f) { f.width = f.height = 65534; }), ""},
        {"zero width", with([](Format& f) { f.width = 0; }),
         "Video size 0x720 must be even and between 2 and 65535"},
        {"odd height", with([](Format& f) { f.height = 721; }),
         "Video size 1280x721 must be even and between 2 and 65535"},
        {"too wide", with([](Format& f) { f.width = 65536; }),
         "Video size 65536x720 must be even and between 2 and 65535"},
        {"size before tick rate", with([](Format& f) { f.width = 3, f.tick_rate = 0; }),
         "Video size 3x720 must be even and between 2 and 65535"},
        {"tick rate zero", with([](Format& f) { f.tick_rate = 0; }),
         "Tick rate 0 must be a divisor of 90000"},
        {"tick rate 7", with([](Format& f) { f.tick_rate = 7; }),
         "Tick rate 7 must be a divisor of 90000"},
        {"ticks per frame zero", with([](Format& f) { f.ticks_per_frame = 0; }),
         "Ticks per frame 0 must be a divisor of the tick rate 60"},
        {"ticks per frame 7", with([](Format& f) { f.ticks_per_frame = 7; }),
         "Ticks per frame 7 must be a divisor of the tick rate 60"},
        {"audio rate zero", with([](Format& f) { f.audio_rate = 0; }),
         "Audio rate 0 must be a multiple of the tick rate 60"},
        {"audio rate 44100 at 60", with([](Format& f) { f.audio_rate = 44'110; }),
         "Audio rate 44110 must be a multiple of the tick rate 60"},
        {"video bitrate zero", with([](Format& f) { f.video_bitrate = 0; }),
         "Bitrates must be nonzero"},
        {"audio bitrate zero", with([](Format& f) { f.audio_bitrate = 0; }),
         "Bitrates must be nonzero"},
    };
    for (const Case& c : cases) {
        auto result = c.format.validate();
        if (std::string(c.message).empty()) {
            // The streamed text is evaluated just when the expectation fails, so error() isn't
            // called on a success.
            EXPECT_TRUE(result) << c.name << ": " << result.error().display();
        } else {
            // Must end the test on an unexpected success, because the next line reads the error.
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().display(), c.message) << c.name;
        }
    }
}

TEST(FormatTest, WithFpsAcceptsExactlyTheDivisorsOfTheTickRate) {
    const std::uint32_t allowed[] = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30, 60};
    // Runs past twice the tick rate so that a multiple is tried too: 120 must be refused, although
    // 60 / 120 would quietly truncate to 0 ticks. Zero isn't in the allowed list, so the division
    // by fps below never sees it.
    for (std::uint32_t fps = 0; fps <= 121; ++fps) {
        const bool divides =
            std::find(std::begin(allowed), std::end(allowed), fps) != std::end(allowed);
        auto format = valid().with_fps(fps);
        if (divides) {
            ASSERT_TRUE(format) << fps << ": " << format.error().display();
            EXPECT_EQ(format->ticks_per_frame, 60 / fps) << fps;
            // Round trip: 15 is stored as 4 ticks and must read back as 15.
            EXPECT_EQ(format->fps(), fps);
        } else {
            ASSERT_FALSE(format) << fps;
            EXPECT_EQ(format.error().display(),
                      fmt::format("Frame rate {} must divide the tick rate 60", fps));
        }
    }
}

TEST(FormatTest, WithFpsValidatesTheResult) {
    Format odd = valid();
    odd.width = 5;
    // 30 divides 60, so the refusal has to come from the width that was already in the format.
    auto format = odd.with_fps(30);
    ASSERT_FALSE(format);
    EXPECT_EQ(format.error().display(), "Video size 5x720 must be even and between 2 and 65535");
}

TEST(FormatTest, OffscreenClipRoundsTheSizeDownToEven) {
    auto format = Format::offscreen(1281, 721).with_fps(30);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->width, 1280u);
    EXPECT_EQ(format->height, 720u);
    EXPECT_EQ(format->tick_rate, 60u);
    EXPECT_EQ(format->ticks_per_frame, 2u);
    EXPECT_EQ(format->audio_rate, 48000u);
    EXPECT_EQ(format->video_bitrate, 16'000'000u);
    EXPECT_EQ(format->audio_bitrate, 192'000u);
    // 48000 / 30 is 1600 sound frames a picture, and two channels make 3200 values. At 60 pictures
    // a second that halves to 1600.
    EXPECT_EQ(format->samples_per_frame(), 3200u);
    EXPECT_EQ(format->with_fps(60)->samples_per_frame(), 1600u);
    // A 1 × 1 request rounds to nothing and is refused.
    auto tiny = Format::offscreen(1, 1).with_fps(30);
    ASSERT_FALSE(tiny);
    EXPECT_EQ(tiny.error().display(), "Video size 0x0 must be even and between 2 and 65535");
}

TEST(FormatTest, ClipFrameCount) {
    struct Case {
        std::uint32_t fps;
        float seconds;
        std::uint64_t frames;
    };
    // Halves go up: 1 x 2.5 gives 3 and 30 x 0.05 = 1.5 gives 2, which truncation would miss. Zero
    // seconds still yields one frame.
    for (Case c : {Case{30, 5.0f, 150}, Case{30, 0.0f, 1}, Case{30, 0.01f, 1}, Case{60, 2.0f, 120},
                   Case{1, 2.5f, 3}, Case{30, 0.05f, 2}}) {
        EXPECT_EQ(clip_frame_count(c.fps, c.seconds), c.frames) << c.fps << " " << c.seconds;
    }
}

TEST(FormatTest, ClipPathIsNamedForTheScreen) {
    ClipRequest request;
    request.folder = "out/clips";
    request.shot.screen = "results";
    EXPECT_EQ(request.path(), std::filesystem::path("out/clips/results.mp4"));
}

}  // namespace
}  // namespace velorin::capture
