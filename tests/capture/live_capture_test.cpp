/*
 * Drives a live Capture the way a game loop would and checks its key handling, its reports and the
 * files it leaves on disk. Key events change the requested state at once, while a recording starts
 * or stops later, inside a step of update, audio and after_frame. settle then keeps calling update
 * until the background work is done and returns the reports in the order they came, which is why
 * several checks index them by position. The LiveCaptureTest tests write to a temporary folder;
 * the LiveKeys tests pass in key events and no frames. Some tests run ffprobe or ffmpeg.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "capture/live/capture.hpp"
#include "clip_file.hpp"
#include "live_window.hpp"
#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;
using testing::press;
using testing::release;
using testing::settle;
using testing::WindowPicture;

// One game step's sound at 48000 Hz: 800 stereo frames.
const std::vector<float> step_sound(1600, 0.05f);

// A new fixture, and with it a new TempDir, is built for each test, so the file counts below start
// from nothing.
class LiveCaptureTest : public ::testing::Test {
  protected:
    // Capture puts its "videos" and "screenshots" folders under this one, which is where files_in
    // looks.
    CaptureSettings settings() const {
        CaptureSettings s;
        s.folder = temp_.path();
        return s;
    }

    // Presses and releases the whole shortcut, so no Control stays held and the helper can be
    // called again. Just the press of R is taken from the game; both releases have to pass
    // through, or the game would believe a key is still down.
    static void control_r(Capture& capture) {
        EXPECT_EQ(capture.process_event(press(Key::ControlLeft)), KeyOutcome::NotTaken);
        EXPECT_EQ(capture.process_event(press(Key::KeyR)), KeyOutcome::RecordAdvanced);
        EXPECT_EQ(capture.process_event(release(Key::KeyR)), KeyOutcome::NotTaken);
        EXPECT_EQ(capture.process_event(release(Key::ControlLeft)), KeyOutcome::NotTaken);
    }

    // One frame of the game: its step, its sound and the presented picture.
    static void step(Capture& capture, WindowPicture& window, std::uint32_t n) {
        capture.update();
        capture.audio(step_sound);
        window.draw(n);
        capture.after_frame(window.view());
    }

    // Used for comparing whole lists and for failure messages that show what was reported instead
    // of a bare count.
    static std::vector<std::string> texts(const std::vector<Report>& reports) {
        std::vector<std::string> out;
        for (const Report& r : reports) out.push_back(r.text());
        return out;
    }

    std::vector<fs::path> files_in(const std::string& folder) const {
        std::vector<fs::path> found;
        // A folder that was never made counts as empty; directory_iterator would throw on it. A
        // test that must tell the two apart has to check the folder itself.
        if (!fs::exists(temp_ / folder)) return found;
        for (const auto& entry : fs::directory_iterator(temp_ / folder)) found.push_back(entry);
        return found;
    }

    // Returns one line per stream, with the section name left out by p=0. The exit status isn't
    // looked at, so a failing ffprobe shows up as text that doesn't match. The quotes keep a path
    // with spaces in one piece.
    static std::string probe(const fs::path& clip, const std::string& entries) {
        return testing::run("ffprobe -v error -show_entries stream=" + entries + " -of csv=p=0 '" +
                            clip.string() + "'")
            .text;
    }

    // Outlives each Capture in the fixture's tests, since those are locals of the test body. That
    // matters because destroying a Capture can still write a clip into this folder.
    velorin::testing::TempDir temp_;
};

TEST_F(LiveCaptureTest, ControlRTwiceASecondApartSavesAClip) {
    WindowPicture window(160, 90);
    std::vector<Report> reports;
    {
        // Lives in an inner block so that the files are examined after the Capture is gone, while
        // the reports are kept outside it.
        Capture capture(settings());
        control_r(capture);
        // The key press alone gets as far as Starting; the clip begins in the step that follows.
        EXPECT_EQ(capture.state(), RecordState::Starting);
        step(capture, window, 0);
        EXPECT_TRUE(capture.recording());
        // Paced as the game is, so the encoder keeps up as it would in play.
        auto next = std::chrono::steady_clock::now();
        // Sixty steps of 16,667 µs come to 1,000,020 µs, just over the one second expected below.
        // Each deadline is counted from the previous deadline and not from the time of waking, so
        // a slow step doesn't push back all the later ones.
        for (std::uint32_t n = 1; n <= 60; ++n) {
            next += std::chrono::microseconds(16'667);
            std::this_thread::sleep_until(next);
            step(capture, window, n);
        }
        EXPECT_EQ(capture.recorded_seconds(), 1u);
        // Asks for the stop, which takes effect in the next step, just as the start did.
        control_r(capture);
        step(capture, window, 61);
        EXPECT_FALSE(capture.recording());
        EXPECT_EQ(capture.state(), RecordState::Idle);
        reports = settle(capture);
        EXPECT_FALSE(capture.rendering());
    }
    // Stops here on a wrong count, because the checks below index the list.
    ASSERT_EQ(reports.size(), 3u) << ::testing::PrintToString(texts(reports));
    EXPECT_TRUE(reports[0].is<RecordingStarted>());
    EXPECT_TRUE(reports[1].is<RenderingVideo>());
    ASSERT_TRUE(reports[2].is<VideoSaved>()) << reports[2].text();
    const VideoSaved& saved = reports[2].as<VideoSaved>();
    // Depends on the pacing above: steps fired without a pause could outrun the encoder.
    EXPECT_EQ(saved.frames_dropped, 0u);
    EXPECT_EQ(saved.path.parent_path(), temp_ / "videos");
    EXPECT_TRUE(std::regex_match(saved.path.filename().string(), std::regex(R"(velorin-\d+\.mp4)")))
        << saved.path;
    // Comparing the full list checks two things at once: the clip is there and nothing else is
    // beside it.
    EXPECT_EQ(files_in("videos"), std::vector<fs::path>{saved.path}) << "no temporary file left";

    // Checked first so that a missing tool gives this message and not a puzzling mismatch in the
    // probes below.
    ASSERT_TRUE(testing::run("command -v ffprobe >/dev/null").ok)
        << "ffprobe is missing: run scripts/install-deps";
    // ffprobe prints fields in its own order, not the order requested, so the codec name comes
    // before the type.
    EXPECT_EQ(probe(saved.path, "codec_type,codec_name"), "h264,video\naac,audio\n");
    // The empty second line belongs to the audio stream, which has no width or height.
    EXPECT_EQ(probe(saved.path, "width,height"), "160,90\n\n");
}

TEST_F(LiveCaptureTest, OddWindowRecordsItsEvenPart) {
    WindowPicture window(1281, 721);
    Capture capture(settings());
    control_r(capture);
    // These steps aren't paced, and the test leaves the number of dropped frames unchecked.
    for (std::uint32_t n = 0; n < 8; ++n) step(capture, window, n);
    control_r(capture);
    step(capture, window, 8);
    const auto reports = settle(capture);
    ASSERT_EQ(reports.size(), 3u) << ::testing::PrintToString(texts(reports));
    ASSERT_TRUE(reports[2].is<VideoSaved>()) << reports[2].text();
    EXPECT_EQ(probe(reports[2].as<VideoSaved>().path, "width,height"), "1280,720\n\n");
}

TEST_F(LiveCaptureTest, ResizingEndsTheRecordingAndKeepsTheClip) {
    WindowPicture window(64, 48);
    WindowPicture odd(65, 49);  // the same even size: still the same clip
    WindowPicture wider(80, 48);
    Capture capture(settings());
    control_r(capture);
    for (std::uint32_t n = 0; n < 6; ++n) step(capture, window, n);
    // 65x49 rounds down to 64x48, the size the clip began with, so the recording goes on.
    step(capture, odd, 6);
    EXPECT_TRUE(capture.recording());
    // The change of size must be noticed in after_frame, with no key pressed. The recording has
    // ended by the time that call returns.
    capture.update();
    capture.after_frame(wider.view());
    EXPECT_FALSE(capture.recording());
    const auto reports = settle(capture);
    // One more report than a normal clip: the failure comes between the start and the rendering,
    // and the clip is still saved after it.
    ASSERT_EQ(texts(reports).size(), 4u) << ::testing::PrintToString(texts(reports));
    EXPECT_TRUE(reports[0].is<RecordingStarted>());
    EXPECT_EQ(reports[1].text(),
              "Recording failed: the window was resized, the clip so far is kept");
    EXPECT_TRUE(reports[2].is<RenderingVideo>());
    ASSERT_TRUE(reports[3].is<VideoSaved>()) << reports[3].text();
    EXPECT_TRUE(fs::exists(reports[3].as<VideoSaved>().path));
}

TEST_F(LiveCaptureTest, WindowsThatCannotBeRecorded) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        ui::PixelFormat format;
        std::string text;
    };
    // A side of 1 rounds down to 0, which leaves nothing to encode. WindowPicture stores four
    // bytes a pixel whatever format it is told, while a half-float pixel takes eight, so the last
    // case has to be refused by its format before the texels are read as such.
    const Case cases[] = {
        {"one pixel wide", 1, 100, ui::PixelFormat::bgra8_unorm,
         "Recording failed: the window is too small"},
        {"one pixel high", 100, 1, ui::PixelFormat::rgba8_unorm,
         "Recording failed: the window is too small"},
        {"half-float pixels", 64, 48, ui::PixelFormat::rgba16_float,
         "Recording failed: unsupported window format Rgba16Float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowPicture window(c.width, c.height, c.format);
        Capture capture(settings());
        control_r(capture);
        step(capture, window, 0);
        // One step is enough to fall back to Idle, so the next Control+R would start afresh and
        // not stop a recording that never began.
        EXPECT_EQ(capture.state(), RecordState::Idle);
        EXPECT_FALSE(capture.recording());
        // The list holds the failure alone: a refused window must not report a start first.
        EXPECT_EQ(texts(settle(capture)), std::vector<std::string>{c.text});
    }
    EXPECT_TRUE(files_in("videos").empty());
}

TEST_F(LiveCaptureTest, ARecordingWithoutAPictureLeavesNoFile) {
    WindowPicture window(64, 48);
    Capture capture(settings());
    control_r(capture);
    step(capture, window, 0);  // starts
    control_r(capture);
    step(capture, window, 1);  // stops before any picture was taken
    const auto reports = settle(capture);
    // Starting and stopping are still reported although no picture came, so the failure is the
    // third entry.
    ASSERT_EQ(reports.size(), 3u) << ::testing::PrintToString(texts(reports));
    EXPECT_EQ(reports[2].text(), "Video failed: no frame was captured");
    EXPECT_TRUE(files_in("videos").empty());
}

TEST_F(LiveCaptureTest, ControlRTwiceBeforeAFrameRecordsNothing) {
    WindowPicture window(64, 48);
    Capture capture(settings());
    control_r(capture);
    control_r(capture);
    // state() follows the keys and can say Recording without any frame having arrived; recording()
    // tells whether a clip is really running.
    EXPECT_EQ(capture.state(), RecordState::Recording);
    step(capture, window, 0);
    EXPECT_FALSE(capture.recording());
    // A third press moves the state on to Stopping. The next step finds no clip to stop and goes
    // back to Idle without a report.
    control_r(capture);
    step(capture, window, 1);
    EXPECT_EQ(capture.state(), RecordState::Idle);
    EXPECT_TRUE(settle(capture).empty());
    // Looks at the folder itself, since files_in gives the same empty list for a missing folder as
    // for an empty one.
    EXPECT_FALSE(fs::exists(temp_ / "videos"));
}

TEST_F(LiveCaptureTest, DroppingTheCaptureSavesTheRunningClip) {
    WindowPicture window(64, 48);
    ::testing::internal::CaptureStderr();
    {
        // Leaving this block while the clip runs makes the destructor finish it. Nobody can take
        // reports by then, so the result goes to stderr.
        Capture capture(settings());
        control_r(capture);
        for (std::uint32_t n = 0; n < 10; ++n) step(capture, window, n);
        EXPECT_TRUE(capture.recording());
    }
    // Must come after the block, because the line is printed during destruction.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const auto clips = files_in("videos");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(printed, "Recording saved to " + clips[0].string() + "\n");
}

TEST_F(LiveCaptureTest, HeldF12TakesOneScreenshot) {
    WindowPicture window(100, 30);
    Capture capture(settings());
    EXPECT_EQ(capture.process_event(press(Key::F12)), KeyOutcome::ScreenshotRequested);
    // Repeats from holding the key are kept from the game but don't ask for another picture.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(capture.process_event(press(Key::F12, true)), KeyOutcome::Swallowed);
    }
    capture.update();
    capture.after_frame(window.view());
    // A second frame shows that the request was used up by the first; a leftover one would add a
    // second report.
    capture.update();
    capture.after_frame(window.view());
    const auto reports = settle(capture);
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(texts(reports));
    ASSERT_TRUE(reports[0].is<ScreenshotSaved>()) << reports[0].text();
    const fs::path shot = reports[0].as<ScreenshotSaved>().path;
    EXPECT_EQ(shot.parent_path(), temp_ / "screenshots");
    EXPECT_TRUE(std::regex_match(shot.filename().string(), std::regex(R"(velorin-\d+\.png)")));
    const auto png = testing::read_bytes(shot);
    ASSERT_GE(png.size(), 24u);
    // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come before the width
    // at 16 and the height at 20.
    EXPECT_EQ(testing::be32(png, 16), 100u);
    EXPECT_EQ(testing::be32(png, 20), 30u);

    // Decoded by ffmpeg: red and blue in RGBA order, opaque although the
    // window's fourth bytes are not.
    const std::string rgba =
        testing::run("ffmpeg -v error -i '" + shot.string() + "' -f rawvideo -pix_fmt rgba -").text;
    ASSERT_EQ(rgba.size(), 100u * 30 * 4);
    // The first pixel, the last and one inside. Rows in the window are 464 bytes apart but hold
    // 400 bytes of pixels, so ignoring the stride would shift those below the first row.
    for (auto [x, y] : {std::pair{0u, 0u}, {99u, 29u}, {42u, 17u}}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&rgba[(y * 100 + x) * 4]);
        // The window is BGRA, so red is its byte 2 and blue its byte 0. For (42, 17) the base is
        // 42 * 3 + 17 * 5 = 211; red is 211 + 134 = 345, which wraps to 89. Frame 0 is right
        // because the picture was never redrawn.
        EXPECT_EQ(p[0], WindowPicture::channel(x, y, 2, 0)) << x << "," << y;
        EXPECT_EQ(p[1], WindowPicture::channel(x, y, 1, 0));
        EXPECT_EQ(p[2], WindowPicture::channel(x, y, 0, 0));
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(LiveCaptureTest, ControlF12AndPrintScreenBothTakeScreenshots) {
    WindowPicture window(40, 20);
    Capture capture(settings());
    capture.process_event(press(Key::ControlRight));
    // F12 keeps its meaning while Control is held, unlike other keys, which are swallowed then.
    EXPECT_EQ(capture.process_event(press(Key::F12)), KeyOutcome::ScreenshotRequested);
    capture.update();
    capture.after_frame(window.view());
    capture.process_event(release(Key::ControlRight));
    EXPECT_EQ(capture.process_event(press(Key::PrintScreen)), KeyOutcome::ScreenshotRequested);
    capture.update();
    capture.after_frame(window.view());
    const auto reports = settle(capture);
    ASSERT_EQ(reports.size(), 2u);
    for (const Report& r : reports) EXPECT_TRUE(r.is<ScreenshotSaved>()) << r.text();
    EXPECT_EQ(files_in("screenshots").size(), 2u) << "two shots in one millisecond get two names";
}

TEST_F(LiveCaptureTest, ScreenshotOfAnUnreadablePicture) {
    Capture capture(settings());
    capture.process_event(press(Key::F12));
    capture.update();
    // The size and stride are plausible but there are no texels, so the failure has to come from
    // the empty data and be reported, not read past.
    capture.after_frame(
        ui::TextureView{.texels = {}, .row_bytes = 400, .width = 100, .height = 10});
    EXPECT_EQ(texts(settle(capture)),
              std::vector<std::string>{"Screenshot failed: this GPU cannot read the window back"});
}

// Which keys the capture takes, and so keeps from the game.
TEST(LiveKeys, Outcomes) {
    using O = KeyOutcome;
    struct Case {
        const char* name;
        std::vector<KeyEvent> events;
        std::vector<O> outcomes;
        bool control_after;
    };
    // The presses of Control itself pass through, so the game still sees them. With both Controls
    // down, letting one go leaves the other in force, so R still advances the recording.
    const Case cases[] = {
        {"R alone reaches the game", {press(Key::KeyR)}, {O::NotTaken}, false},
        {"other keys under Control are kept",
         {press(Key::ControlRight), press(Key::KeyA), press(Key::Space)},
         {O::NotTaken, O::Swallowed, O::Swallowed},
         true},
        {"Control+R advances once when held",
         {press(Key::ControlLeft), press(Key::KeyR), press(Key::KeyR, true)},
         {O::NotTaken, O::RecordAdvanced, O::Swallowed},
         true},
        {"released Control gives R back",
         {press(Key::ControlLeft), release(Key::ControlLeft), press(Key::KeyR)},
         {O::NotTaken, O::NotTaken, O::NotTaken},
         false},
        {"releases are never taken",
         {press(Key::ControlLeft), release(Key::KeyA), release(Key::F12)},
         {O::NotTaken, O::NotTaken, O::NotTaken},
         true},
        {"a key without a code", {KeyEvent{std::nullopt, true, false}}, {O::NotTaken}, false},
        {"both Controls, one let go",
         {press(Key::ControlLeft), press(Key::ControlRight), release(Key::ControlLeft),
          press(Key::KeyR)},
         {O::NotTaken, O::NotTaken, O::NotTaken, O::RecordAdvanced},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Default settings will do: no frame is ever passed in, so no clip begins.
        Capture capture(CaptureSettings{});
        std::vector<O> got;
        for (const KeyEvent& e : c.events) got.push_back(capture.process_event(e));
        EXPECT_EQ(got, c.outcomes);
        EXPECT_EQ(capture.control_held().any, c.control_after);
    }
}

TEST(LiveKeys, RecordStateSteps) {
    Capture capture(CaptureSettings{});
    capture.process_event(press(Key::ControlLeft));
    // Keys alone walk through these states. A fourth press changes nothing, since leaving Stopping
    // takes a frame.
    const RecordState expected[] = {RecordState::Starting, RecordState::Recording,
                                    RecordState::Stopping, RecordState::Stopping};
    for (RecordState want : expected) {
        capture.process_event(press(Key::KeyR));
        EXPECT_EQ(capture.state(), want);
        capture.process_event(release(Key::KeyR));
    }
}

TEST(LiveKeys, ModifierSync) {
    Capture capture(CaptureSettings{});
    // With neither Control known to be held, a synced "down" is recorded as the left one.
    capture.sync_modifier(true);
    EXPECT_TRUE(capture.control_held().any);
    EXPECT_TRUE(capture.control_held().left);
    capture.process_event(press(Key::ControlRight));
    capture.sync_modifier(true);
    EXPECT_TRUE(capture.control_held().left);
    // A synced "up" clears both sides, including the right Control pressed above.
    capture.sync_modifier(false);
    EXPECT_FALSE(capture.control_held().any);
    capture.process_event(press(Key::ControlRight));
    // The right one already accounts for the modifier, so no left Control is made up; otherwise
    // releasing the right would leave a phantom one held.
    capture.sync_modifier(true);
    EXPECT_FALSE(capture.control_held().left) << "a held right Control is enough";
    capture.clear_modifiers();
    EXPECT_EQ(capture.process_event(press(Key::KeyR)), KeyOutcome::NotTaken);
}

}  // namespace
}  // namespace velorin::capture
