// Offscreen recording end to end: a synthetic picture source recorded into a
// clip that the ffmpeg tools then probe and decode.
#include "capture/record.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clip_file.hpp"
#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;
using testing::gradient;
using testing::run;

// A moving gradient, or a fixed picture of four coloured quarters; fails on
// request at one picture.
class Synthetic : public PictureSource {
  public:
    // Chooses the drawn picture: true paints four flat quarters, false the gradient that changes
    // with the picture index.
    bool quarters = false;
    // The default is an index no recording here reaches, so drawing fails only when a test sets
    // this.
    std::uint64_t fail_at = UINT64_MAX;
    // Holds one tick for each picture asked for, except the one refused by fail_at. Its size is
    // therefore the number of pictures the recording drew.
    std::vector<std::uint64_t> ticks;
    // The format as record handed it over, after any change to the requested size, so a test can
    // compare the two.
    Format prepared;

    std::expected<void, CaptureError> prepare(const Format& format) override {
        prepared = format;
        return {};
    }

    std::expected<void, CaptureError> draw(const PictureRequest& picture) override {
        if (picture.index == fail_at) return std::unexpected(CaptureError{"drawing failed"});
        ticks.push_back(picture.tick);
        // The buffer must be packed RGBA with no padding between rows, because both drawing paths
        // below write exactly width * height * 4 bytes. The widening to size_t comes first so that
        // the product is not computed in 32 bits.
        if (picture.rgba.size() != std::size_t{picture.width} * picture.height * 4) {
            return std::unexpected(CaptureError{"wrong buffer"});
        }
        if (!quarters) {
            // The index is part of the argument so that successive pictures differ and the encoder
            // gets movement.
            auto image = gradient(picture.width, picture.height, picture.index * 3);
            std::memcpy(picture.rgba.data(), image.data(), image.size());
            return {};
        }
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                // Both comparisons give 0 or 1, so the quarters count 0 and 1 along the top, 2 and
                // 3 along the bottom. In a 64x64 picture, x = 40 and y = 10 give 0 * 2 + 1 = 1,
                // the green quarter.
                const int quarter = (y >= picture.height / 2) * 2 + (x >= picture.width / 2);
                static constexpr std::uint8_t colours[4][3] = {
                    {230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {250, 250, 250}};
                std::uint8_t* p = &picture.rgba[(std::size_t{y} * picture.width + x) * 4];
                p[0] = colours[quarter][0];
                p[1] = colours[quarter][1];
                p[2] = colours[quarter][2];
                p[3] = 255;
            }
        }
        return {};
    }
};

class RecordTest : public ::testing::Test {
  protected:
    // The clips folder is named here but not created, so record has to make it. At 30 pictures a
    // second and 60 ticks a second, pictures lie two ticks apart.
    ClipRequest request(std::uint32_t width, std::uint32_t height, float seconds) {
        ClipRequest request;
        request.folder = temp_ / "clips";
        request.shot.width = width;
        request.shot.height = height;
        request.fps = 30;
        request.seconds = seconds;
        return request;
    }

    static std::string probe(const fs::path& clip, const std::string& stream,
                             const std::string& entries) {
        // The option -count_frames makes ffprobe decode the stream, which is what fills
        // nb_read_frames. The output is plain key=value lines in ffprobe's own order, not the
        // order of the entries asked for, so expected texts must follow the tool.
        return run("ffprobe -v error -count_frames -select_streams " + stream +
                   " -show_entries stream=" + entries + " -of default=nw=1 '" + clip.string() + "'")
            .text;
    }

    velorin::testing::TempDir temp_;
};

// Two seconds at 30 pictures a second make 60 pictures, at ticks 0, 2, 4 up to 118. The odd size
// 321x241 must come down to the even 320x240, both in the prepared format and in the finished
// stream.
TEST_F(RecordTest, TwoSecondClipHoldsOneVideoAndOneAudioTrack) {
    Synthetic source;
    auto recorded = record(source, request(321, 241, 2.0f));
    ASSERT_TRUE(recorded) << recorded.error().display();
    EXPECT_EQ(*recorded, temp_ / "clips" / "play.mp4");
    ASSERT_EQ(source.ticks.size(), 60u);
    for (std::size_t i = 0; i < source.ticks.size(); ++i) EXPECT_EQ(source.ticks[i], 2 * i);
    EXPECT_EQ(source.prepared.width, 320u);
    EXPECT_EQ(source.prepared.height, 240u);

    // Checked ahead of the first probe, so a machine without the tool gets this message instead of
    // a puzzling text mismatch.
    ASSERT_TRUE(run("command -v ffprobe >/dev/null").ok)
        << "ffprobe is missing: run scripts/install-deps";
    const std::string streams =
        run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + recorded->string() +
            "'")
            .text;
    EXPECT_EQ(streams, "video\naudio\n");
    EXPECT_EQ(probe(*recorded, "v", "codec_name,width,height,nb_read_frames,r_frame_rate"),
              "codec_name=h264\nwidth=320\nheight=240\nr_frame_rate=30/1\nnb_read_frames=60\n");
    EXPECT_EQ(probe(*recorded, "a", "codec_name,profile,sample_rate,channels"),
              "codec_name=aac\nprofile=LC\nsample_rate=48000\nchannels=2\n");
    // The sound lasts as long as the pictures, to within one AAC frame.
    const std::string duration = probe(*recorded, "a", "duration");
    // With position 0, rfind tests for a prefix. It must hold before the next line skips those 9
    // characters, since std::stod throws on text that is no number.
    ASSERT_EQ(duration.rfind("duration=", 0), 0u) << duration;
    const double seconds = std::stod(duration.substr(9));
    // Two seconds are 96000 sound frames, or 93.75 AAC frames of 1024. Rounded up to 94 they last
    // 96256 / 48000 = 2.0053 seconds, inside the bounds. The extra 1e-6 allows for the rounding of
    // the printed decimals.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 2.0 + 1024.0 / 48000 + 1e-6);

    // The null output discards the decoded data, and error messages are merged into the text, so
    // an empty text means that the whole clip decoded without complaint.
    const auto decoded = run("ffmpeg -v error -i '" + recorded->string() + "' -f null - 2>&1");
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, "");
}

// Decoded through a player's usual path, each quarter keeps its colour: the
// matrix and the announced colour description agree and no channels swap.
TEST_F(RecordTest, ColoursSurviveTheRoundTrip) {
    Synthetic source;
    source.quarters = true;
    auto recorded = record(source, request(64, 64, 0.2f));
    ASSERT_TRUE(recorded) << recorded.error().display();
    const fs::path raw = temp_ / "frame.rgb";
    ASSERT_TRUE(run("ffmpeg -v error -i '" + recorded->string() +
                    "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw.string() + "'")
                    .ok);
    const std::vector<std::uint8_t> rgb = testing::read_bytes(raw);
    // The size must be right before the loop below indexes into the bytes.
    ASSERT_EQ(rgb.size(), 64u * 64 * 3);
    const int expected[4][3] = {{230, 30, 30}, {30, 200, 40}, {40, 60, 220}, {250, 250, 250}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The middle of the quarter, away from the edges that chroma blurs.
        const int x = (quarter % 2) * 32 + 16, y = (quarter / 2) * 32 + 16;
        for (int c = 0; c < 3; ++c) {
            // Three bytes a pixel, rows packed. Quarter 1 has its middle at x = 48, y = 16, so its
            // red byte is at (16 * 64 + 48) * 3 = 3216.
            const int got = rgb[(y * 64 + x) * 3 + c];
            // Lossy coding and the trip through YUV shift values a little, hence the tolerance.
            // Swapped red and blue would miss by 200 in the first quarter.
            EXPECT_NEAR(got, expected[quarter][c], 8) << "quarter " << quarter << " channel " << c;
        }
    }
}

// Zero seconds would round to no pictures at all, yet the clip must still hold one.
TEST_F(RecordTest, ShortestClipHasOnePicture) {
    Synthetic source;
    auto recorded = record(source, request(32, 32, 0.0f));
    ASSERT_TRUE(recorded) << recorded.error().display();
    EXPECT_EQ(source.ticks.size(), 1u);
    EXPECT_EQ(probe(*recorded, "v", "nb_read_frames"), "nb_read_frames=1\n");
}

TEST_F(RecordTest, ExistingClipIsReplaced) {
    fs::create_directories(temp_ / "clips");
    velorin::testing::put(temp_ / "clips" / "play.mp4", "old clip");
    Synthetic source;
    auto recorded = record(source, request(32, 32, 0.1f));
    ASSERT_TRUE(recorded) << recorded.error().display();
    // The old content is 8 bytes long, so a size above 100 shows that a new clip took its place.
    EXPECT_GT(fs::file_size(*recorded), 100u);
}

TEST_F(RecordTest, BadRequestsAndFailuresLeaveNoClip) {
    Synthetic source;
    ClipRequest seven = request(32, 32, 1.0f);
    seven.fps = 7;
    auto bad_rate = record(source, seven);
    ASSERT_FALSE(bad_rate);
    EXPECT_EQ(bad_rate.error().display(), "Frame rate 7 must divide the tick rate 60");
    // Zero needs its own check, because a remainder by zero is undefined; it must end in the same
    // message as 7, which leaves 4 over from 60.
    seven.fps = 0;
    EXPECT_EQ(record(source, seven).error().display(), "Frame rate 0 must divide the tick rate 60");

    // A file where the folder should be.
    velorin::testing::put(temp_ / "blocked", "");
    ClipRequest blocked = request(32, 32, 1.0f);
    // A path that leads through a regular file makes the system answer "Not a directory", whatever
    // rights the test runs with.
    blocked.folder = temp_ / "blocked" / "clips";
    auto no_folder = record(source, blocked);
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().display(),
              "Create " + blocked.folder.string() + ": Not a directory");

    // The picture source fails halfway, after an old clip was there.
    velorin::testing::put(temp_ / "clips" / "play.mp4", "old clip");
    // One second asks for 30 pictures, so index 10 fails after ten were drawn.
    source.fail_at = 10;
    auto failed = record(source, request(32, 32, 1.0f));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "drawing failed");
    // The old clip must be gone too, not just the unfinished one.
    EXPECT_TRUE(fs::is_empty(temp_ / "clips"));
}

// A full disk, played by a file size limit: the write fails with the
// system's words and no clip is left.
TEST_F(RecordTest, FullDiskLeavesNoClip) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, it lets the write over the limit return an
    // error that the recorder can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, to 65536 bytes. The hard limit keeps its value, so the old soft
    // limit can be set again without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Synthetic source;
    auto recorded = record(source, request(320, 240, 2.0f));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling belong to the whole process, so both are put back before the
    // result is asserted. The limit goes first, so that no write can meet it while the default
    // action is in force.
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error().display(), "Write MP4 sample: File too large");
    EXPECT_TRUE(fs::is_empty(temp_ / "clips"));
}

}  // namespace
}  // namespace velorin::capture
