// The MP4 writer checked byte for byte on a tiny clip: two video samples and
// one audio frame, every box size worked out by hand.
#include "capture/mux.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace velorin::capture {
namespace {

namespace fs = std::filesystem;

// Expected bytes, spelled out field by field.
struct Bytes {
    std::vector<std::uint8_t> data;
    Bytes& u8(std::uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // High byte first, as MP4 stores its numbers: 0x0102 becomes 01 02. The wider writers are
    // built on this one and keep that order.
    Bytes& u16(std::uint16_t v) { return u8(v >> 8).u8(v & 0xFF); }
    Bytes& u24(std::uint32_t v) { return u8((v >> 16) & 0xFF).u16(v & 0xFFFF); }
    Bytes& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    Bytes& u64(std::uint64_t v) { return u32(v >> 32).u32(v & 0xFFFFFFFF); }
    // Adds no terminating zero; where a field needs one, the caller appends it.
    Bytes& text(const std::string& s) {
        for (char c : s) u8(static_cast<std::uint8_t>(c));
        return *this;
    }
    Bytes& zeros(int n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    // The size is written as given, never computed, so the expectation stays independent of the
    // writer's own sums. It counts the 8 header bytes too.
    Bytes& box(std::uint32_t size, const std::string& type) { return u32(size).text(type); }
    // A box whose header goes on with a version byte of 0 and 24 bits of flags, 12 bytes in all.
    Bytes& full(std::uint32_t size, const std::string& type, std::uint32_t flags) {
        return box(size, type).u8(0).u24(flags);
    }
    // The identity transform: 0x10000 is 1 in 16.16 fixed point, and the last entry is 1 in 2.30.
    Bytes& matrix() {
        return u32(0x10000).u32(0).u32(0).u32(0).u32(0x10000).u32(0).u32(0).u32(0).u32(0x40000000);
    }
};

const std::vector<std::uint8_t> sps = {0x67, 0x42, 0xC0, 0x1E};
const std::vector<std::uint8_t> pps = {0x68, 0xCE, 0x3C, 0x80};
const std::vector<std::uint8_t> audio_config = {0x11, 0x90};

// The position in this list is the number passed to Muxer::write: 0 is video, 1 is audio. The IDs
// in the file are one higher.
std::vector<Track> tiny_tracks() {
    std::vector<Track> tracks(2);
    tracks[0].kind = VideoTrack{sps, pps, 16, 16};
    tracks[1].kind = AudioTrack{audio_config, 48000, 192000, 2};
    return tracks;
}

Bytes expected_file() {
    Bytes b;
    // 8 header bytes, the brand, the version and four compatible brands: 8 + 4 + 4 + 16 = 32.
    b.box(32, "ftyp").text("isom").u32(512).text("isom").text("iso2").text("avc1").text("mp41");
    // A size of 1 means that the real one follows the type as 64 bits. The samples therefore start
    // at 32 + 16 = 48.
    b.u32(1).text("mdat").u64(22);                            // 16 header bytes + 6 sample bytes
    b.u8(0xAA).u8(0xAA).u8(0xAA).u8(0xBB).u8(0xBB).u8(0xCC);  // offsets 48, 51, 53

    // 8 + 108 + 518 + 456. Each container must equal its own header plus its children, so a change
    // to a leaf box has to be carried up to here.
    b.box(1090, "moov");
    // Video lasts 6000 / 90000 s = 66 ms (cut), audio 1024 / 48000 s = 21 ms.
    b.full(108, "mvhd", 0).u32(0).u32(0).u32(1000).u32(66).u32(0x10000).u16(0x100).zeros(10);
    // The closing 3 is the next free track ID, after 1 and 2.
    b.matrix().zeros(24).u32(3);

    b.box(518, "trak");
    b.full(92, "tkhd", 3).u32(0).u32(0).u32(1).zeros(4).u32(66).zeros(8);
    b.u16(0).u16(0).u16(0).zeros(2).matrix().u32(16 << 16).u32(16 << 16);
    b.box(418, "mdia");
    // The media header counts in the track's own clock, so 6000 is exact here, unlike the 66 ms
    // above.
    b.full(32, "mdhd", 0).u32(0).u32(0).u32(90000).u32(6000).u16(0x55C4).u16(0);
    b.full(45, "hdlr", 0).u32(0).text("vide").zeros(12).text("VideoHandler").u8(0);
    b.box(333, "minf");
    b.full(20, "vmhd", 1).zeros(8);
    b.box(36, "dinf").full(28, "dref", 0).u32(1).full(12, "url ", 1);
    b.box(269, "stbl");
    b.full(129, "stsd", 0).u32(1);
    b.box(113, "avc1").zeros(6).u16(1).zeros(16).u16(16).u16(16).u32(0x480000).u32(0x480000);
    b.zeros(4).u16(1).zeros(32).u16(0x18).u16(0xFFFF);
    // The three bytes after the version repeat bytes 1 to 3 of the sps. Then the sps and the pps
    // follow whole, each behind a 16-bit length.
    b.box(27, "avcC").u8(1).u8(0x42).u8(0xC0).u8(0x1E).u8(0xFF).u8(0xE1);
    b.u16(4).u8(0x67).u8(0x42).u8(0xC0).u8(0x1E).u8(1).u16(4).u8(0x68).u8(0xCE).u8(0x3C).u8(0x80);
    // Two samples of 3000 share one run.
    b.full(24, "stts", 0).u32(1).u32(2).u32(3000);
    // Sample numbers start at 1, and just the first was written as a key frame. The audio track
    // has no such table, which in MP4 means that each sample can be decoded on its own.
    b.full(20, "stss", 0).u32(1).u32(1);
    b.full(28, "stsz", 0).u32(0).u32(2).u32(3).u32(1);
    // One sample to a chunk, so the offset table below has one entry per sample.
    b.full(28, "stsc", 0).u32(1).u32(1).u32(1).u32(1);
    // The audio sample lies between the two, at 51.
    b.full(32, "co64", 0).u32(2).u64(48).u64(53);

    b.box(456, "trak");
    b.full(92, "tkhd", 3).u32(0).u32(0).u32(2).zeros(4).u32(21).zeros(8);
    b.u16(0).u16(0).u16(0x100).zeros(2).matrix().u32(0).u32(0);
    b.box(356, "mdia");
    b.full(32, "mdhd", 0).u32(0).u32(0).u32(48000).u32(1024).u16(0x55C4).u16(0);
    b.full(45, "hdlr", 0).u32(0).text("soun").zeros(12).text("SoundHandler").u8(0);
    b.box(271, "minf");
    b.full(16, "smhd", 0).zeros(4);
    b.box(36, "dinf").full(28, "dref", 0).u32(1).full(12, "url ", 1);
    b.box(211, "stbl");
    b.full(103, "stsd", 0).u32(1);
    // The rate is 16.16 fixed point. 48000 << 16 is 3,145,728,000, which fits 32 unsigned bits but
    // not a signed int, hence the u suffix.
    b.box(87, "mp4a").zeros(6).u16(1).zeros(8).u16(2).u16(16).zeros(4).u32(48000u << 16);
    b.full(51, "esds", 0);
    // Each length takes four bytes, the first three being 0x80 to say that more follow. 34 is 3
    // bytes here, 5 + 20 for the next descriptor and 5 + 1 for the last; the 20 itself includes 5
    // + 2 for the nested one.
    b.u8(3).u8(0x80).u8(0x80).u8(0x80).u8(34).u16(2).u8(0);
    b.u8(4).u8(0x80).u8(0x80).u8(0x80).u8(20).u8(0x40).u8(0x15).u24(2).u32(192000).u32(192000);
    b.u8(5).u8(0x80).u8(0x80).u8(0x80).u8(2).u8(0x11).u8(0x90);
    b.u8(6).u8(0x80).u8(0x80).u8(0x80).u8(1).u8(2);
    b.full(24, "stts", 0).u32(1).u32(1).u32(1024);
    b.full(24, "stsz", 0).u32(0).u32(1).u32(2);
    b.full(28, "stsc", 0).u32(1).u32(1).u32(1).u32(1);
    b.full(24, "co64", 0).u32(1).u64(51);
    return b;
}

class MuxTest : public ::testing::Test {
  protected:
    static std::vector<std::uint8_t> read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators don't skip whitespace bytes, which formatted reading would. A
        // file that can't be opened gives an empty result.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testing::TempDir temp_;
    // Initialised from temp_, so it has to stay declared after it.
    const fs::path dir_ = temp_.path();
};

TEST_F(MuxTest, TinyClipIsWrittenByteForByte) {
    const fs::path path = dir_ / "tiny.mp4";
    auto file = OutputFile::create(path);
    ASSERT_TRUE(file) << file.error().display();
    auto muxer = Muxer::start(std::move(*file), tiny_tracks());
    ASSERT_TRUE(muxer) << muxer.error().display();
    const std::vector<std::uint8_t> first = {0xAA, 0xAA, 0xAA}, audio = {0xBB, 0xBB},
                                    second = {0xCC};
    // Video, audio, video: the interleaving puts a gap between the two video samples, so offsets
    // can't be right by summing one track's sizes.
    ASSERT_TRUE(muxer->write(0, first, 3000, true));
    ASSERT_TRUE(muxer->write(1, audio, 1024, true));
    ASSERT_TRUE(muxer->write(0, second, 3000, false));
    // Nothing lies under the clip's name until it is finished.
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(muxer->finish());

    const std::vector<std::uint8_t> written = read(path);
    const std::vector<std::uint8_t> expected = expected_file().data;
    // Equal lengths are needed before the loop indexes both.
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(written[i], expected[i]) << "first difference at byte " << i;
    }
    EXPECT_FALSE(fs::exists(dir_ / "tiny.mp4.tmp"));
}

TEST_F(MuxTest, UnknownTrackIsRefused) {
    auto file = OutputFile::create(dir_ / "x.mp4");
    ASSERT_TRUE(file);
    auto muxer = Muxer::start(std::move(*file), tiny_tracks());
    ASSERT_TRUE(muxer);
    const std::vector<std::uint8_t> bytes = {1};
    // With two tracks, 2 is the first number out of range.
    auto written = muxer->write(2, bytes, 1, true);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().display(), "No MP4 track 2");
}

TEST_F(MuxTest, AbandonedClipLeavesNoFile) {
    {
        // The muxer is destroyed at the end of this block without finish, which must remove the
        // temporary file as well.
        auto file = OutputFile::create(dir_ / "gone.mp4");
        ASSERT_TRUE(file);
        auto muxer = Muxer::start(std::move(*file), tiny_tracks());
        ASSERT_TRUE(muxer);
        const std::vector<std::uint8_t> bytes(100, 7);
        ASSERT_TRUE(muxer->write(0, bytes, 3000, true));
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Runs of equal durations become one `stts` entry each, and a sample larger
// than the write buffer still lands at its recorded offset.
TEST_F(MuxTest, DurationRunsAndLargeSamples) {
    std::vector<Track> tracks = tiny_tracks();
    // Five durations make three runs, 2, 1 and 2, and 12 + 4 + 3 * 8 = 40 bytes. The two runs of
    // 3000 stay apart because 1500 lies between them.
    tracks[0].durations = {3000, 3000, 1500, 3000, 3000};
    const std::vector<std::uint8_t> moov = moov_box(tracks);
    const std::vector<std::uint8_t> stts =
        Bytes{}.full(40, "stts", 0).u32(3).u32(2).u32(3000).u32(1).u32(1500).u32(2).u32(3000).data;
    // Searching for the bytes keeps this check independent of where the box ends up inside moov.
    EXPECT_NE(std::search(moov.begin(), moov.end(), stts.begin(), stts.end()), moov.end());

    const fs::path path = dir_ / "large.mp4";
    auto file = OutputFile::create(path);
    ASSERT_TRUE(file);
    auto muxer = Muxer::start(std::move(*file), tiny_tracks());
    ASSERT_TRUE(muxer);
    std::vector<std::uint8_t> big(20'000);
    // A changing pattern exposes data that was shifted or repeated, which a constant fill would
    // hide.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::uint8_t> small = {1, 2, 3};
    ASSERT_TRUE(muxer->write(1, small, 1024, true));
    ASSERT_TRUE(muxer->write(0, big, 3000, true));
    // Taken by value, so it is still there after finish. The 3-byte audio sample went in first, so
    // the big one starts at 48 + 3 = 51.
    const auto offsets = muxer->tracks()[0].offsets;
    ASSERT_TRUE(muxer->finish());
    const std::vector<std::uint8_t> written = read(path);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0], 51u);
    // Keeps the comparison below from reading past the end of a short file.
    ASSERT_GE(written.size(), 51u + big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin() + 51));
    // The mdat size covers its header and both samples.
    const std::vector<std::uint8_t> size = Bytes{}.u64(16 + 3 + big.size()).data;
    // mdat starts at 32, and its 64-bit size follows 4 bytes of marker and 4 of type, at 40. The
    // value is 16 + 3 + 20000 = 20019.
    EXPECT_TRUE(std::equal(size.begin(), size.end(), written.begin() + 40));
}

}  // namespace
}  // namespace velorin::capture
