/*
 * Encodes small clips and reads the finished MP4 back byte by byte. A clip is created for a path
 * and a format, takes pictures stamped with ticks and optional sound, and is consumed by finish,
 * which is given the end tick and returns a summary. At 30 fps a frame lasts 2 ticks of 1/60 s,
 * and the file counts time in 1/90,000 s, so one tick is 1500 units there. The other tests check
 * the exact error texts and that failures leave no files.
 */
#include "capture/encode.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clip_file.hpp"
#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;
using testing::be32;
using testing::find_box;
using testing::gradient;
using testing::read_bytes;

// The frame rate must be one that with_fps accepts, since its result is dereferenced unchecked.
Format small_format(std::uint32_t fps = 30) {
    Format format = Format::offscreen(64, 48);
    format.video_bitrate = 2'000'000;
    return *format.with_fps(fps);
}

class EncodeTest : public ::testing::Test {
  protected:
    ClipEncoder encoder(const Format& format = small_format()) {
        auto created = ClipEncoder::create(path_, format);
        EXPECT_TRUE(created) << created.error().display();
        return std::move(created).value();  // throws, and fails the test, on an error
    }

    // Must stay declared before path_, which is built from it: members are initialised in the
    // order of their declaration.
    velorin::testing::TempDir temp_;
    const fs::path path_ = temp_ / "clip.mp4";
};

// Three seconds at 30 fps: every sample lasts 3000 of 90,000, one IDR picture
// a second, sound padded to the clip's end, and the `mdat` size in place.
TEST_F(EncodeTest, ThreeSecondClip) {
    ClipEncoder clip = encoder();
    // 1600 stereo frames are one picture's worth of sound at 48,000 Hz and 30 fps.
    const std::vector<float> step_sound(2 * 1600, 0.25f);
    for (std::uint32_t i = 0; i < 90; ++i) {
        ASSERT_TRUE(clip.push_audio(step_sound));
        auto pushed = clip.push_video(i * 2, gradient(64, 48, i));
        ASSERT_TRUE(pushed) << pushed.error().display();
    }
    // The clip may not appear under its final name before finish has completed it.
    EXPECT_FALSE(fs::exists(path_));
    auto summary = std::move(clip).finish(180);
    ASSERT_TRUE(summary) << summary.error().display();
    EXPECT_EQ(summary->video_samples, 90u);
    EXPECT_EQ(summary->frame_periods, 90u);
    EXPECT_EQ(summary->end_tick, 180u);
    // Three seconds are 144,000 sound frames, or 140.6 AAC frames of 1024. The bounds therefore
    // admit 141 or 142: the sound covers the whole clip with at most one frame to spare.
    EXPECT_GE(summary->audio_frames * 1024, 3u * 48000);
    EXPECT_LT(summary->audio_frames * 1024, 3u * 48000 + 2048);
    EXPECT_EQ(summary->tick_rate, 60u);
    EXPECT_EQ(summary->ticks_per_frame, 2u);

    const std::vector<std::uint8_t> file = read_bytes(path_);
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(fs::exists(temp_ / "clip.mp4.tmp"));
    const std::size_t moov = find_box(file, "moov");
    ASSERT_NE(moov, std::string::npos);
    // The moov box must be the last one, ending exactly where the file ends.
    EXPECT_EQ(moov + be32(file, moov), file.size());
    // The mdat box starts at byte 32 and uses the 64-bit size form, whose size field follows 8
    // bytes later, at byte 40. The box fills everything between those 32 bytes and moov.
    const std::uint64_t mdat = (std::uint64_t{be32(file, 40)} << 32) | be32(file, 44);
    EXPECT_EQ(mdat, file.size() - 32 - be32(file, moov));

    const std::size_t stts = find_box(file, "stts", moov);
    ASSERT_NE(stts, std::string::npos);
    // Size, type and version with flags take 12 bytes; then come the number of runs and, for each
    // run, a sample count and a duration.
    EXPECT_EQ(be32(file, stts + 12), 1u);  // one run
    EXPECT_EQ(be32(file, stts + 16), 90u);
    EXPECT_EQ(be32(file, stts + 20), 3000u);
    const std::size_t stss = find_box(file, "stss", moov);
    ASSERT_NE(stss, std::string::npos);
    ASSERT_EQ(be32(file, stss + 12), 3u);
    // Sample numbers in this table start at 1, so a key picture every 30 samples gives 1, 31 and
    // 61.
    EXPECT_EQ(be32(file, stss + 16), 1u);
    EXPECT_EQ(be32(file, stss + 20), 31u);
    EXPECT_EQ(be32(file, stss + 24), 61u);
}

TEST_F(EncodeTest, LastPictureLastsUntilTheEnd) {
    ClipEncoder clip = encoder();
    ASSERT_TRUE(clip.push_video(0, gradient(64, 48, 0)));
    ASSERT_TRUE(clip.push_video(298, gradient(64, 48, 1)));
    auto summary = std::move(clip).finish(300);
    ASSERT_TRUE(summary) << summary.error().display();
    EXPECT_EQ(summary->video_samples, 2u);
    // Frame periods measure the clip's length, 300 ticks / 2, however few pictures were pushed.
    EXPECT_EQ(summary->frame_periods, 150u);
    // A five-second clip carries at least 5 × 48,000 / 1024 AAC frames.
    EXPECT_GE(summary->audio_frames, 235u);
    const std::vector<std::uint8_t> file = read_bytes(path_);
    const std::size_t stts = find_box(file, "stts", find_box(file, "moov"));
    ASSERT_NE(stts, std::string::npos);
    EXPECT_EQ(be32(file, stts + 12), 2u);
    EXPECT_EQ(be32(file, stts + 16), 1u);
    // The first picture lasts until the second one arrives, 298 ticks later; the second gets the 2
    // ticks that remain before the end.
    EXPECT_EQ(be32(file, stts + 20), 298u * 1500);
    EXPECT_EQ(be32(file, stts + 24), 1u);
    EXPECT_EQ(be32(file, stts + 28), 3000u);
}

TEST_F(EncodeTest, BadPicturesAndEnds) {
    {
        ClipEncoder clip = encoder();
        // Three bytes per pixel instead of four make 9216 bytes, where 12,288 are needed.
        auto wrong = clip.push_video(0, std::vector<std::uint8_t>(64 * 48 * 3));
        ASSERT_FALSE(wrong);
        EXPECT_EQ(wrong.error().display(), "Frame has 9216 bytes, expected 64x48 RGBA");
        // The refused picture does not count, so the clip is still empty here.
        auto empty = std::move(clip).finish(10);
        ASSERT_FALSE(empty);
        EXPECT_EQ(empty.error().display(), "Clip ended without any video frame");
    }
    {
        ClipEncoder clip = encoder();
        ASSERT_TRUE(clip.push_video(4, gradient(64, 48, 0)));  // the first picture is tick 0
        ASSERT_TRUE(clip.push_video(6, gradient(64, 48, 1)));
        // Ticks must strictly increase. The refused picture leaves the last tick at 6, and an end
        // at that same tick fails too, as the last picture would have no duration.
        auto again = clip.push_video(6, gradient(64, 48, 2));
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().display(), "Frame tick 6 is not after the previous frame");
        auto early = std::move(clip).finish(6);
        ASSERT_FALSE(early);
        EXPECT_EQ(early.error().display(), "Clip ends at tick 6, before its last frame 6");
    }
    // A clip that failed leaves no file behind.
    EXPECT_TRUE(fs::is_empty(temp_.path()));
}

TEST_F(EncodeTest, CreateFailures) {
    Format odd = small_format();
    // Set directly on the finished format, so that create itself has to reject the odd height.
    odd.height = 47;
    auto invalid = ClipEncoder::create(path_, odd);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().display(), "Video size 64x47 must be even and between 2 and 65535");

    // Sizes the H.264 encoder refuses fail with one line, before any file.
    for (const auto [width, height] :
         {std::pair{8u, 720u}, std::pair{1280u, 14u}, std::pair{4096u, 2306u}}) {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        auto refused = ClipEncoder::create(path_, *Format::offscreen(width, height).with_fps(30));
        const std::string printed =
            ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
        // Both captures have ended by now, so a failing assertion cannot return from the test with
        // the output still redirected.
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().display(),
                  fmt::format("Video size {}x{} cannot be encoded: each side must "
                              "be at least 16 and the picture at most 9437184 "
                              "pixels",
                              width, height));
        // The refusal must come back as an error alone, with nothing printed to either stream.
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(fs::exists(path_));
    }
    // 4096 × 2304 is exactly 9,437,184 pixels, the largest picture allowed; two more rows were
    // refused above.
    EXPECT_TRUE(ClipEncoder::create(path_, *Format::offscreen(4096, 2304).with_fps(30)));

    // The directory "no" does not exist, so creating the file fails and the system's own reason
    // ends the message.
    const fs::path missing = temp_ / "no" / "clip.mp4";
    auto uncreatable = ClipEncoder::create(missing, small_format());
    ASSERT_FALSE(uncreatable);
    EXPECT_EQ(uncreatable.error().display(),
              "Create " + missing.string() + ": No such file or directory");
}

}  // namespace
}  // namespace velorin::capture
