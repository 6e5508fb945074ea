/*
 * Drives a recorder that takes pictures and sound from the calling thread and encodes them into a
 * clip on a thread of its own. Pictures go in either by waiting for room or by being dropped and
 * counted, and finish closes the clip and returns the totals. Because encoding happens later, a
 * bad picture shows up in a subsequent call rather than in the one that sent it. A recorder that
 * fails or is destroyed before finish must leave nothing in the folder.
 */
#include "capture/recorder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clip_file.hpp"
#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;
using testing::gradient;

// At 30 pictures a second and 60 ticks a second, picture i belongs at tick 2 * i, which is the
// spacing the tests use.
Format small_format() {
    return *Format::offscreen(64, 48).with_fps(30);
}

// Names of this process's threads.
std::vector<std::string> thread_names() {
    std::vector<std::string> names;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        // Linux cuts these names to 15 characters; "clip-encoder" has 12 and so appears whole.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

class RecorderTest : public ::testing::Test {
  protected:
    Recorder start(const Format& format = small_format()) {
        auto recorder = Recorder::start(path_, format);
        EXPECT_TRUE(recorder) << recorder.error().display();
        return std::move(recorder).value();  // throws, and fails the test, on an error
    }

    // Must be declared before path_, whose initializer uses it: members are initialized in the
    // order of declaration.
    velorin::testing::TempDir temp_;
    const fs::path path_ = temp_ / "clip.mp4";
};

TEST_F(RecorderTest, EncodesOnItsOwnThreadAndFinishesOnce) {
    Recorder recorder = start();
    const auto names = thread_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "clip-encoder"), names.end());
    // Stereo sound for one picture: 48000 / 30 = 1600 frames of two samples.
    const std::vector<float> sound(2 * 1600, 0.1f);
    for (std::uint32_t i = 0; i < 20; ++i) {
        recorder.audio(sound);
        ASSERT_TRUE(recorder.frame_blocking(2 * i, gradient(64, 48, i)));
    }
    auto summary = recorder.finish(40);
    ASSERT_TRUE(summary) << summary.error().display();
    EXPECT_EQ(summary->video_samples, 20u);
    EXPECT_EQ(summary->frame_periods, 20u);
    // The summary counts AAC frames of 1024. Forty ticks of 800 sound frames are 32000, or 31.25
    // AAC frames, so at least 32 are needed.
    EXPECT_GE(summary->audio_frames * 1024, 40u * 800);
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_TRUE(recorder.finished());

    for (auto result : {recorder.frame_blocking(50, gradient(64, 48, 0)).error().display(),
                        recorder.frame(50, gradient(64, 48, 0)).error().display(),
                        recorder.finish(60).error().display()}) {
        EXPECT_EQ(result, "Recorder already finished");
    }
}

// Pictures offered without waiting are either queued or counted as dropped;
// every queued one reaches the clip.
TEST_F(RecorderTest, FrameDropsInsteadOfWaiting) {
    Recorder recorder = start(*Format::offscreen(640, 480).with_fps(60));
    const std::vector<float> sound(2 * 800, 0.0f);
    std::uint64_t queued = 0;
    const std::vector<std::uint8_t> picture = gradient(640, 480, 0);
    for (std::uint32_t i = 0; i < 60; ++i) {
        recorder.audio(sound);
        auto sent = recorder.frame(i, picture);
        ASSERT_TRUE(sent) << sent.error().display();
        // The result is true for a queued picture and false for a dropped one, so the sum counts
        // the queued ones.
        queued += *sent;
    }
    EXPECT_EQ(queued + recorder.dropped(), 60u);
    auto summary = recorder.finish(60);
    ASSERT_TRUE(summary) << summary.error().display();
    EXPECT_EQ(summary->video_samples, queued);
    // Sound is never dropped: the clip's audio covers the whole second.
    EXPECT_GE(summary->audio_frames * 1024, 48000u);
}

// An error on the encoder thread comes back through the next send or the finish.
TEST_F(RecorderTest, EncoderErrorsReachTheRecordingThread) {
    Recorder recorder = start();
    // The send succeeds although 64x48 RGBA needs 12288 bytes, because the size is checked on the
    // encoder thread.
    ASSERT_TRUE(recorder.frame_blocking(0, std::vector<std::uint8_t>(10)));
    std::string error;
    // How soon the error comes back depends on the timing of the two threads, so sending goes on
    // until it shows, and finish is the last chance.
    for (std::uint32_t i = 1; i < 100 && error.empty(); ++i) {
        if (auto sent = recorder.frame_blocking(2 * i, gradient(64, 48, i)); !sent)
            error = sent.error().display();
    }
    if (error.empty()) error = recorder.finish(1000).error().display();
    EXPECT_EQ(error, "Frame has 10 bytes, expected 64x48 RGBA");
    EXPECT_TRUE(recorder.finished());
    // The encoder's error is handed out once; after that the recorder counts as finished.
    EXPECT_EQ(recorder.finish(1000).error().display(), "Recorder already finished");
    EXPECT_TRUE(fs::is_empty(temp_.path()));
}

TEST_F(RecorderTest, UnfinishedRecorderLeavesNoClip) {
    {
        // The inner block destroys the recorder without finish, before the folder is checked.
        Recorder recorder = start();
        for (std::uint32_t i = 0; i < 5; ++i) {
            ASSERT_TRUE(recorder.frame_blocking(2 * i, gradient(64, 48, i)));
        }
    }
    EXPECT_TRUE(fs::is_empty(temp_.path()));
}

TEST_F(RecorderTest, StartFailsWithTheEncodersMessage) {
    Format bad = small_format();
    bad.audio_bitrate = 0;
    auto recorder = Recorder::start(path_, bad);
    // A bad format must fail in start itself, not in a later send.
    ASSERT_FALSE(recorder);
    EXPECT_EQ(recorder.error().display(), "Bitrates must be nonzero");
}

}  // namespace
}  // namespace velorin::capture
