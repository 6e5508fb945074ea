// The names, labels and texts live capture shows or writes.
#include <gtest/gtest.h>

#include <fstream>

#include "capture/live/free_path.hpp"
#include "capture/live/keys.hpp"
#include "capture/live/report.hpp"
#include "capture/live/settings.hpp"
#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;

TEST(LiveNames, ReportTexts) {
    struct Case {
        Report report;
        std::string text;
    };
    // The escaped bytes are the UTF-8 form of the ellipsis character. A clip without dropped
    // frames must not mention them, so the count appears for 3 and is left out for 0.
    const Case cases[] = {
        {{ScreenshotSaved{"/s/shots/velorin-1.png"}}, "Saved to /s/shots/velorin-1.png"},
        {{ScreenshotFailed{"disk full"}}, "Screenshot failed: disk full"},
        {{RecordingStarted{}}, "Recording started (Ctrl+R stops it)"},
        {{RecordingFailed{"the window is too small"}}, "Recording failed: the window is too small"},
        {{RenderingVideo{}}, "Rendering video\xE2\x80\xA6"},
        {{VideoSaved{"/v/velorin-2.mp4", 0}}, "Saved to /v/velorin-2.mp4"},
        {{VideoSaved{"/v/velorin-2.mp4", 3}}, "Saved to /v/velorin-2.mp4 (3 frames dropped)"},
        {{VideoFailed{"no frame was captured"}}, "Video failed: no frame was captured"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.report.text(), c.text);
}

TEST(LiveNames, KeyLabels) {
    EXPECT_EQ(key_label(Key::KeyR), "R");
    EXPECT_EQ(key_label(Key::F12), "F12");
    EXPECT_EQ(key_label(Key::PrintScreen), "Print Screen");
    // Keeps its key name, whereas KeyR and PrintScreen get a friendlier label.
    EXPECT_EQ(key_label(Key::Digit1), "Digit1");
    EXPECT_EQ(record_shortcut_label(), "Ctrl+R");
}

TEST(LiveNames, FreePathNumbersTakenNames) {
    velorin::testing::TempDir temp;
    // Neither level exists yet, so the first call must create both.
    const fs::path folder = temp / "save" / "screenshots";
    auto first = free_path(folder, "velorin", 1700000000123, "png");
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_EQ(*first, folder / "velorin-1700000000123.png");
    EXPECT_TRUE(fs::is_directory(folder)) << "missing folders are created";

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next lookup.
    std::ofstream(*first) << "taken";
    EXPECT_EQ(free_path(folder, "velorin", 1700000000123, "png"),
              folder / "velorin-1700000000123-1.png");
    std::ofstream(folder / "velorin-1700000000123-1.png") << "taken";
    // A folder occupies a name just as a file does. With the plain name, -1 and -2 all in use, the
    // search has to go on to -3.
    fs::create_directory(folder / "velorin-1700000000123-2.png");
    EXPECT_EQ(free_path(folder, "velorin", 1700000000123, "png"),
              folder / "velorin-1700000000123-3.png");
    // The extension is part of the name being tested, so the PNG files don't push the video to a
    // number.
    EXPECT_EQ(free_path(folder, "velorin", 1700000000123, "mp4"),
              folder / "velorin-1700000000123.mp4");
}

TEST(LiveNames, FreePathReportsAFolderThatCannotBeCreated) {
    velorin::testing::TempDir temp;
    std::ofstream(temp / "file") << "not a folder";
    // Its parent is a regular file, so creating this folder must fail.
    const fs::path folder = temp / "file" / "videos";
    auto path = free_path(folder, "velorin", 5, "mp4");
    ASSERT_FALSE(path);
    // rfind with position 0 tries the start of the text alone and yields 0 on a match, which makes
    // this a prefix check. What follows the prefix is left open, as the system's own wording
    // varies.
    EXPECT_EQ(path.error().display().rfind("creating " + folder.string() + " failed: ", 0), 0u)
        << path.error().display();
}

TEST(LiveNames, SettingsGiveThirtyFramesOfTwoTicks) {
    const CaptureSettings settings;
    EXPECT_EQ(settings.name, "velorin");
    // The default 30 frames a second become 60 / 30 = 2 ticks per frame.
    auto format = settings.format(1280, 720);
    ASSERT_TRUE(format) << format.error().display();
    EXPECT_EQ(*format, (Format{.width = 1280,
                               .height = 720,
                               .tick_rate = 60,
                               .ticks_per_frame = 2,
                               .audio_rate = 48000,
                               .video_bitrate = 12'000'000,
                               .audio_bitrate = 192'000}));
    // 60 / 7 isn't whole, and the error comes through with the same wording with_fps uses.
    CaptureSettings seven;
    seven.frames_per_second = 7;
    EXPECT_EQ(seven.format(1280, 720).error().display(),
              "Frame rate 7 must divide the tick rate 60");
}

}  // namespace
}  // namespace velorin::capture
