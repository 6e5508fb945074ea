/*
 * Writes an MP4 in one forward pass and one patch. A muxer first puts out the file type and an
 * open media-data header, then appends sample bytes while noting each sample's offset, size and
 * duration in its track. Finishing turns those notes into the index box at the end of the file and
 * fills in the media-data size left at zero. The box functions nest like the boxes: each opens its
 * own, calls those for its children and closes it, since a box's length is known only once its
 * content is written.
 */
#include "capture/mux.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "capture/box_writer.hpp"
#include "capture/format.hpp"

namespace velorin::capture {
namespace {

constexpr std::uint32_t u32_max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t movie_timescale = 1000;
// The first two columns are 16.16 fixed point and the last is 2.30, so 0x00010000 and 0x40000000
// both mean 1.0: no scaling, turning or shift.
constexpr std::array<std::uint32_t, 9> unity_matrix = {0x00010000, 0, 0, 0,         0x00010000,
                                                       0,          0, 0, 0x40000000};

// Clamps instead of wrapping, so a value past the 32-bit range reads as very large and not as a
// small wrong number.
std::uint32_t saturate(std::uint64_t value) {
    return value > u32_max ? u32_max : static_cast<std::uint32_t>(value);
}

std::uint16_t saturate16(std::size_t value) {
    return value > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(value);
}

std::uint64_t total_duration(const Track& track) {
    std::uint64_t sum = 0;
    for (std::uint32_t duration : track.durations) sum += duration;
    return sum;
}

// Converts from the track's own timescale to the movie's milliseconds: 90 frames of 3,000 ticks at
// 90,000 per second are 270,000 ticks, which gives 3,000 ms. The multiplication comes before the
// division to keep fractions of a second.
std::uint32_t duration_ms(const Track& track) {
    const std::uint64_t sum = total_duration(track);
    // The sum of 32-bit durations cannot reach 2^64 / 1000 in any real clip,
    // but a saturated result is still the right answer when it does.
    if (sum > std::numeric_limits<std::uint64_t>::max() / movie_timescale) return u32_max;
    return saturate(sum * movie_timescale / track.timescale());
}

void matrix(BoxWriter& out) {
    for (std::uint32_t value : unity_matrix) out.u32(value);
}

// The movie lasts as long as its longest track; without tracks the duration is 0.
void mvhd(BoxWriter& out, std::span<const Track> tracks) {
    std::uint32_t longest = 0;
    for (const Track& track : tracks) longest = std::max(longest, duration_ms(track));
    const auto box = out.begin_full("mvhd", 0);
    out.u32(0);  // creation time
    out.u32(0);  // modification time
    out.u32(movie_timescale);
    out.u32(longest);
    out.u32(0x00010000);  // rate 1.0
    out.u16(0x0100);      // volume 1.0
    out.zeros(10);
    matrix(out);
    out.zeros(24);
    // Tracks are numbered from 1 without gaps, so two tracks take IDs 1 and 2 and this holds 3.
    out.u32(static_cast<std::uint32_t>(tracks.size() + 1));  // next track ID
    out.end(box);
}

void tkhd(BoxWriter& out, const Track& track, std::uint32_t id) {
    const auto box = out.begin_full("tkhd", 3);  // enabled, in movie
    out.u32(0);
    out.u32(0);
    out.u32(id);
    out.zeros(4);
    out.u32(duration_ms(track));
    out.zeros(8);
    out.u16(0);  // layer
    out.u16(0);  // alternate group
    // Volume in 8.8 fixed point: full for sound, 0 for pictures.
    out.u16(track.is_video() ? 0 : 0x0100);
    out.zeros(2);
    matrix(out);
    // Sound tracks keep a size of 0 by 0. The clamp to 16 bits comes before the shift to 16.16
    // fixed point, so no high bits are lost: 1,280 becomes 0x05000000.
    std::uint32_t width = 0, height = 0;
    if (const auto* video = std::get_if<VideoTrack>(&track.kind)) {
        width = std::min<std::uint32_t>(video->width, 0xFFFF);
        height = std::min<std::uint32_t>(video->height, 0xFFFF);
    }
    out.u32(width << 16);
    out.u32(height << 16);
    out.end(box);
}

void mdhd(BoxWriter& out, const Track& track) {
    const auto box = out.begin_full("mdhd", 0);
    out.u32(0);
    out.u32(0);
    out.u32(track.timescale());
    // Unlike the movie and track headers, this duration is in the track's own timescale, the unit
    // that the sample durations use too.
    out.u32(saturate(total_duration(track)));
    // Three letters of five bits each, counted from 1 for "a": u, n and d are 21, 14 and 4, and 21
    // << 10 | 14 << 5 | 4 is 0x55C4.
    out.u16(0x55C4);  // "und"
    out.u16(0);
    out.end(box);
}

void hdlr(BoxWriter& out, const Track& track) {
    const auto box = out.begin_full("hdlr", 0);
    out.u32(0);
    out.fourcc(track.is_video() ? "vide" : "soun");
    out.zeros(12);
    out.fourcc(track.is_video() ? "VideoHandler" : "SoundHandler");
    // Ends the handler name as a C string.
    out.u8(0);
    out.end(box);
}

void dinf(BoxWriter& out) {
    const auto box = out.begin("dinf");
    const auto dref = out.begin_full("dref", 0);
    out.u32(1);
    out.end(out.begin_full("url ", 1));  // the data is in this file
    out.end(dref);
    out.end(box);
}

void avc1(BoxWriter& out, const VideoTrack& video) {
    const auto entry = out.begin("avc1");
    out.zeros(6);
    out.u16(1);  // data reference index
    out.zeros(16);
    out.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(video.width, 0xFFFF)));
    out.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(video.height, 0xFFFF)));
    out.u32(0x00480000);  // 72 dpi
    out.u32(0x00480000);
    out.zeros(4);
    out.u16(1);     // frame count
    out.zeros(32);  // compressor name
    out.u16(0x0018);
    out.u16(0xFFFF);
    const auto config = out.begin("avcC");
    out.u8(1);
    // Bytes 1 to 3 of the SPS, just after its NAL header byte, are the profile, compatibility
    // flags and level, repeated here for the decoder. A shorter SPS gives zeros instead of a read
    // past its end.
    for (std::size_t i = 1; i <= 3; ++i) out.u8(i < video.sps.size() ? video.sps[i] : 0);
    // Samples must therefore arrive with a 4-byte length before each NAL unit, not with start
    // codes; the muxer stores their bytes unchanged.
    out.u8(0xFF);  // 4-byte NAL lengths
    out.u8(0xE1);  // one SPS
    // The clamped length serves for both the field and the bytes copied, so the two agree even for
    // an oversized SPS; the PPS below is handled the same way.
    const std::uint16_t sps_length = saturate16(video.sps.size());
    out.u16(sps_length);
    out.append(std::span(video.sps).first(sps_length));
    out.u8(1);  // one PPS
    const std::uint16_t pps_length = saturate16(video.pps.size());
    out.u16(pps_length);
    out.append(std::span(video.pps).first(pps_length));
    out.end(config);
    out.end(entry);
}

void mp4a(BoxWriter& out, const Track& track, const AudioTrack& audio, std::uint32_t id) {
    const auto entry = out.begin("mp4a");
    out.zeros(6);
    out.u16(1);
    out.zeros(8);
    out.u16(audio.channels);
    out.u16(16);  // sample size
    out.zeros(4);
    // 16.16 fixed point with a 16-bit whole part: 48,000 becomes 0xBB800000, while a rate above
    // 65,535 is clamped here and stays exact in the media header's timescale.
    out.u32(std::min<std::uint32_t>(audio.sample_rate, 0xFFFF) << 16);
    const auto esds = out.begin_full("esds", 0);
    // Descriptors nest as the boxes do: the stream (3) holds the decoder configuration (4), which
    // holds the codec's own bytes (5); the sync-layer descriptor (6) follows inside the stream.
    const auto es = out.begin_descriptor(3);
    out.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(id, 0xFFFF)));
    out.u8(0);
    const auto decoder = out.begin_descriptor(4);
    out.u8(0x40);  // MPEG-4 audio
    out.u8(0x15);  // audio stream
    // The decoder's buffer size is the largest sample seen, so this box can be built only after
    // the last sample is in.
    std::uint32_t largest = 0;
    for (std::uint32_t size : track.sizes) largest = std::max(largest, size);
    out.u24(std::min<std::uint32_t>(largest, 0xFF'FFFF));
    out.u32(audio.bitrate);
    out.u32(audio.bitrate);
    const auto specific = out.begin_descriptor(5);
    out.append(audio.config);
    out.end_descriptor(specific);
    out.end_descriptor(decoder);
    const auto sl = out.begin_descriptor(6);
    out.u8(2);
    out.end_descriptor(sl);
    out.end_descriptor(es);
    out.end(esds);
    out.end(entry);
}

void stbl(BoxWriter& out, const Track& track, std::uint32_t id) {
    const auto box = out.begin("stbl");

    const auto stsd = out.begin_full("stsd", 0);
    out.u32(1);
    if (const auto* video = std::get_if<VideoTrack>(&track.kind)) {
        avc1(out, *video);
    } else {
        mp4a(out, track, std::get<AudioTrack>(track.kind), id);
    }
    out.end(stsd);

    // Runs of equal consecutive durations.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    // Durations of 3,000, 3,000 and 1,500 become the runs (2, 3,000) and (1, 1,500), so a steady
    // frame rate needs a single entry however long the clip is.
    for (std::uint32_t duration : track.durations) {
        if (!runs.empty() && runs.back().second == duration) {
            ++runs.back().first;
        } else {
            runs.emplace_back(1, duration);
        }
    }
    const auto stts = out.begin_full("stts", 0);
    out.u32(static_cast<std::uint32_t>(runs.size()));
    for (auto [count, duration] : runs) {
        out.u32(count);
        out.u32(duration);
    }
    out.end(stts);

    // Leaving this table out declares all samples to be sync samples, which is what the sound
    // track relies on; video has to list its key frames.
    if (track.is_video()) {
        const auto stss = out.begin_full("stss", 0);
        out.u32(static_cast<std::uint32_t>(track.sync.size()));
        for (std::uint32_t number : track.sync) out.u32(number);
        out.end(stss);
    }

    const auto stsz = out.begin_full("stsz", 0);
    // A common size of 0 says that sizes differ and are listed one by one below.
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(track.sizes.size()));
    for (std::uint32_t size : track.sizes) out.u32(size);
    out.end(stsz);

    const auto stsc = out.begin_full("stsc", 0);
    // One entry covers the whole track: from chunk 1 on, each chunk holds one sample. That is why
    // the sample offsets can be written as chunk offsets below.
    out.u32(1);
    out.u32(1);  // first chunk
    out.u32(1);  // samples per chunk
    out.u32(1);  // sample description index
    out.end(stsc);

    // Offsets are 64-bit, so samples beyond 4 GiB can still be addressed.
    const auto co64 = out.begin_full("co64", 0);
    out.u32(static_cast<std::uint32_t>(track.offsets.size()));
    for (std::uint64_t offset : track.offsets) out.u64(offset);
    out.end(co64);

    out.end(box);
}

void trak(BoxWriter& out, const Track& track, std::uint32_t id) {
    const auto box = out.begin("trak");
    tkhd(out, track, id);
    const auto mdia = out.begin("mdia");
    mdhd(out, track);
    hdlr(out, track);
    const auto minf = out.begin("minf");
    if (track.is_video()) {
        const auto vmhd = out.begin_full("vmhd", 1);
        out.zeros(8);  // graphics mode and colour
        out.end(vmhd);
    } else {
        const auto smhd = out.begin_full("smhd", 0);
        out.zeros(4);  // balance and reserved
        out.end(smhd);
    }
    dinf(out);
    stbl(out, track, id);
    out.end(minf);
    out.end(mdia);
    out.end(box);
}

// The file type box takes 8 + 4 + 4 + 4 × 4 = 32 bytes, which must equal `mdat_offset`; adding or
// removing a brand moves the size field that finishing patches.
std::vector<std::uint8_t> header_bytes() {
    BoxWriter out;
    const auto ftyp = out.begin("ftyp");
    out.fourcc("isom");
    out.u32(512);
    for (const char* brand : {"isom", "iso2", "avc1", "mp41"}) out.fourcc(brand);
    out.end(ftyp);
    out.u32(1);  // the size is the 64-bit field below
    out.fourcc("mdat");
    out.u64(0);
    return out.take();
}

}  // namespace

std::uint32_t Track::timescale() const {
    if (const auto* audio = std::get_if<AudioTrack>(&kind)) return audio->sample_rate;
    return video_timescale;
}

std::vector<std::uint8_t> moov_box(std::span<const Track> tracks) {
    BoxWriter out;
    const auto moov = out.begin("moov");
    mvhd(out, tracks);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        trak(out, tracks[i], static_cast<std::uint32_t>(i + 1));
    }
    out.end(moov);
    return out.take();
}

Muxer::Muxer(OutputFile file, std::vector<Track> tracks)
    : file_(std::move(file)), tracks_(std::move(tracks)) {}

// Takes the file over: if the header cannot be written, the file is destroyed on return and its
// temporary name goes with it.
std::expected<Muxer, CaptureError> Muxer::start(OutputFile file, std::vector<Track> tracks) {
    if (auto written = file.write(header_bytes()); !written) {
        return std::unexpected(
            CaptureError{fmt::format("Write MP4 header: {}", written.error().display())});
    }
    return Muxer(std::move(file), std::move(tracks));
}

std::expected<void, CaptureError> Muxer::write(std::size_t track,
                                               std::span<const std::uint8_t> bytes,
                                               std::uint32_t duration, bool sync) {
    if (track >= tracks_.size())
        return std::unexpected(CaptureError{fmt::format("No MP4 track {}", track)});
    // Taken before the write, which moves the position on. Buffered bytes count, so this is the
    // sample's final place in the file.
    const std::uint64_t offset = file_.position();
    if (auto written = file_.write(bytes); !written) {
        return std::unexpected(
            CaptureError{fmt::format("Write MP4 sample: {}", written.error().display())});
    }
    // The tables grow only after a successful write, and together, so entry n of each describes
    // the same sample.
    Track& into = tracks_[track];
    into.offsets.push_back(offset);
    into.sizes.push_back(saturate(bytes.size()));
    into.durations.push_back(duration);
    // Read after the size was added, so the first sample gets number 1.
    if (sync) into.sync.push_back(static_cast<std::uint32_t>(into.sizes.size()));
    return {};
}

std::expected<void, CaptureError> Muxer::finish() {
    auto failed = [](std::string_view context, const CaptureError& error) {
        return std::unexpected(CaptureError{fmt::format("{}: {}", context, error.display())});
    };
    // Must be taken before the index is appended, or the media data would claim it too. The 16
    // header bytes count: 1,000 bytes of samples give 1,016.
    const std::uint64_t mdat_size = file_.position() - mdat_offset;
    if (auto written = file_.write(moov_box(tracks_)); !written)
        return failed("Finish MP4", written.error());
    // The patch below writes past the buffer straight to the file. A header still buffered then
    // would be written out later and put the zero size back.
    if (auto flushed = file_.flush(); !flushed) return failed("Finish MP4", flushed.error());
    BoxWriter size;
    size.u64(mdat_size);
    if (auto patched = file_.write_at(mdat_size_offset, size.bytes()); !patched) {
        return failed("Finish MP4", patched.error());
    }
    // The data reaches the disk before the rename, so the real name is not given to contents that
    // a power cut could still lose.
    if (auto synced = file_.sync(); !synced) return failed("Sync MP4", synced.error());
    if (auto committed = file_.commit(); !committed) return failed("Finish MP4", committed.error());
    return {};
}

}  // namespace velorin::capture
