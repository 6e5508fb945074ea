/*
 * Turns a recording, given as bytes or as a path, into mono samples at `audio_rate`. MPEG streams
 * go to their own decoder and the rest to libsndfile, whose frames are pushed block by block
 * through a `MonoMix` that applies the limits, the mixdown and the rate conversion. The in-memory
 * route collects the whole result, while `decode_streamed` works from an open descriptor, passes
 * blocks to the sink, and falls back to the in-memory route when the file's head does not settle
 * the matter. `header_seconds` opens a file only to read the length it claims.
 */
#include "audio/decode/decode.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>

#include "audio/decode/memory_io.hpp"
#include "audio/decode/mono_mix.hpp"
#include "audio/decode/mpeg_stream.hpp"
#include "io/descriptor.hpp"
#include "io/read_file.hpp"

namespace velorin {
namespace {

// A read-only byte view that libsndfile reads through its virtual I/O hooks.
struct MemoryFile {
    // A view, not a copy: the bytes must outlive the libsndfile handle that reads through it.
    std::span<const std::byte> bytes;
    sf_count_t position = 0;
};

sf_count_t memory_length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t target = memory_seek_target(
        file->position, static_cast<sf_count_t>(file->bytes.size()), offset, whence);
    // A refused seek leaves the position where it was, so a later read continues from the last
    // good place.
    if (target >= 0) file->position = target;
    return target;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    return memory_read_at(file->bytes.data(), static_cast<sf_count_t>(file->bytes.size()),
                          file->position, destination, count);
}

// The hook table needs an entry here, but the handle is opened with SFM_READ; zero reports that
// nothing was written.
sf_count_t memory_write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memory_tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// The sound file library's own words name its internals ("SF_INFO struct
// incomplete", "unknown error in flac decoder"): the player is told what is
// wrong with the file instead.
DecodeError open_failure(int code) {
    switch (code) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return decode_failure("not audio in a format the game reads");
        case SF_ERR_UNSUPPORTED_ENCODING:
            return decode_failure("audio in an encoding the game does not read");
        case SF_ERR_SYSTEM:
            return decode_failure("the file could not be read");
        // SF_ERR_MALFORMED_FILE lands here, along with the codes that have no public name.
        default:
            return decode_failure("the file's header is damaged or incomplete");
    }
}

DecodeError read_failure(std::size_t frames, int rate) {
    // The rate is raised to at least 1 so the division is defined. For example, 4,000,000 frames
    // at 44100 Hz are 90.7 s, cut to 90 and shown as 1:30.
    const auto seconds = static_cast<long>(static_cast<double>(frames) / std::max(rate, 1));
    return decode_failure(fmt::format("the audio is damaged or cut short after {}:{:02}",
                                      seconds / 60, seconds % 60));
}

// Recordings larger than this are not read at all.
constexpr std::size_t max_file_bytes = std::size_t{1} << 30;

}  // namespace

std::vector<float> convert_rate(std::vector<float> samples, unsigned from_rate, unsigned to_rate) {
    // A zero rate has no ratio to convert by, so it returns the input untouched, just as equal
    // rates and empty input do.
    if (from_rate == to_rate || from_rate == 0 || to_rate == 0 || samples.empty()) return samples;
    // From 48000 to 44100 the divisor is 300, giving the ratio 160 to 147; 48000 input samples
    // then make about 44100.
    const unsigned divisor = std::gcd(from_rate, to_rate);
    const double in_rate = from_rate / divisor;
    const double out_rate = to_rate / divisor;
    const double expected = static_cast<double>(samples.size()) * out_rate / in_rate;
    // The 16 extra samples leave room for rounding in the converter's output length; `done` later
    // tells how many are real.
    std::vector<float> out(static_cast<std::size_t>(expected) + 16);
    std::size_t done = 0;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t error =
        soxr_oneshot(in_rate, out_rate, 1, samples.data(), samples.size(), nullptr, out.data(),
                     out.size(), &done, nullptr, &quality, nullptr);
    if (error != nullptr) {
        // The converter only fails on impossible set-ups; fall back to a linear
        // resample so the caller still gets audio at the requested rate.
        const double step = in_rate / out_rate;
        // Sized without the slack, because this loop fills each element itself.
        out.assign(static_cast<std::size_t>(expected), 0.0f);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // `e` is the output sample's place in the input. With the ratio 160 to 147, output 100
            // falls at 108.84, so it lies 0.84 of the way from input 108 to input 109.
            const double e = static_cast<double>(i) * step;
            // Clamped to the last sample, which also stands in for its missing neighbour on the
            // next line, so the end holds its value instead of reading past the buffer.
            const auto j = std::min(static_cast<std::size_t>(e), samples.size() - 1);
            const float next = j + 1 < samples.size() ? samples[j + 1] : samples[j];
            out[i] =
                samples[j] + (next - samples[j]) * static_cast<float>(e - static_cast<double>(j));
        }
        return out;
    }
    // Drops the unused slack, which would otherwise be heard as trailing silence.
    out.resize(done);
    return out;
}

[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_bytes(
    std::span<const std::byte> bytes, const DecodeLimits& limits) {
    if (is_mpeg_audio(bytes)) return decode_mpeg(bytes, limits);
    // libsndfile keeps only the pointer to this object, so it is declared before `closer` and is
    // still alive when `sf_close` runs.
    MemoryFile file{bytes, 0};
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    // libsndfile expects the format field to be zero when it opens a file for reading, and fills
    // in the rest itself.
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    // There is no handle after a failed open, so the error is asked of the library with a null
    // one.
    if (sound == nullptr) return std::unexpected(open_failure(sf_error(nullptr)));
    struct Closer {
        SNDFILE* sound;
        ~Closer() { sf_close(sound); }
    } closer{sound};

    // This has to come before the chunk is sized, since it refuses channel counts of zero or less.
    auto mix = MonoMix::start(info.channels, info.samplerate, limits);
    if (!mix) return std::unexpected(std::move(mix.error()));
    // Normalised float reads keep integer formats in [-1, 1].
    sf_command(sound, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    constexpr std::size_t chunk_frames = 4096;
    std::vector<float> chunk(chunk_frames * static_cast<std::size_t>(info.channels));
    // The header's frame count is only a hint: damaged files may claim far more
    // than they hold, so the samples are read in chunks until the decoder stops.
    if (info.frames > 0) mix->reserve(static_cast<std::size_t>(info.frames), bytes.size());
    std::size_t frames = 0;
    for (;;) {
        // Counts are in frames, not floats: a full stereo chunk is 4096 frames in 8192 floats.
        const sf_count_t got =
            sf_readf_float(sound, chunk.data(), static_cast<sf_count_t>(chunk_frames));
        if (got <= 0) break;
        frames += static_cast<std::size_t>(got);
        if (auto added = mix->add(chunk.data(), static_cast<std::size_t>(got)); !added) {
            return std::unexpected(std::move(added.error()));
        }
    }
    // The loop stops the same way at the end of the data and at damage; only the error state tells
    // them apart. On damage the samples gathered so far are dropped.
    if (sf_error(sound) != SF_ERR_NO_ERROR) {
        return std::unexpected(read_failure(frames, info.samplerate));
    }
    return std::move(*mix).finish();
}

namespace {

[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_whole_file(
    const std::filesystem::path& path, const DecodeLimits& limits) {
    // Sample paths come from song files: devices and pipes (which may never end)
    // are refused, and so are files too large to be a recording.
    const auto bytes = io::read_file<std::string>(path, max_file_bytes);
    // Failures before any decoding carry the kind `open`, so callers can tell them from bad audio
    // data.
    if (!bytes)
        return std::unexpected(DecodeError{DecodeError::Kind::open, bytes.error().reason()});
    return decode_bytes(std::as_bytes(std::span(*bytes)), limits);
}

}  // namespace

[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode(
    const std::filesystem::path& path, unsigned channel) {
    DecodeLimits limits;
    limits.channel = channel;
    return decode_whole_file(path, limits);
}

[[nodiscard]] std::expected<std::uint64_t, DecodeError> decode_streamed(
    const std::filesystem::path& path, const SampleSink& sink, const DecodeLimits& limits) {
    // Anything the streaming readers do not take goes the whole way, with
    // decode's own checks and messages.
    const auto whole = [&]() -> std::expected<std::uint64_t, DecodeError> {
        // Opens the path afresh and decodes it in memory. On success the sink gets exactly one
        // call, with an empty span if the recording has no samples.
        auto samples = decode_whole_file(path, limits);
        if (!samples) return std::unexpected(std::move(samples.error()));
        sink(*samples);
        return samples->size();
    };
    int fd;
    do {
        // O_NONBLOCK keeps the open of a pipe without a writer from hanging, and O_NOCTTY keeps a
        // terminal from becoming the controlling one; the file type can only be checked once it is
        // open.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    io::Descriptor file(fd);
    if (!file.valid()) return whole();
    struct stat info {};
    // Checked on the descriptor rather than the path, so the answer concerns the very file that is
    // read below.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > max_file_bytes) {
        return whole();
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);

    // The head tells an MPEG stream, perhaps behind ID3 tags, from the rest.
    constexpr std::size_t head_bytes = std::size_t{1} << 20;
    std::vector<std::byte> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, head_bytes)));
    std::size_t got = 0;
    // `pread` may return less than asked, so it is repeated. It leaves the file offset at zero,
    // which `sf_open_fd` relies on below because it starts at the current offset.
    while (got < head.size()) {
        const ssize_t n =
            ::pread(file.get(), head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // The file shrank or a read failed, so the head cannot be judged.
    if (got < head.size()) return whole();
    if (is_mpeg_audio(head)) return decode_mpeg_streamed(file.get(), size, sink, limits);
    // A tag longer than the head, say 3 MB of cover art, hides the first frame header, so only the
    // whole file can show what follows. When the head already is the whole file, reading it again
    // would show nothing new.
    if (head.size() < size && head.size() >= 3 && std::memcmp(head.data(), "ID3", 3) == 0)
        return whole();

    SF_INFO format{};
    // SF_FALSE leaves the descriptor open when the sound handle closes, so it stays with `file`.
    SNDFILE* sound = sf_open_fd(file.get(), SFM_READ, &format, SF_FALSE);
    if (sound == nullptr) return std::unexpected(open_failure(sf_error(nullptr)));
    struct Closer {
        SNDFILE* sound;
        ~Closer() { sf_close(sound); }
    } closer{sound};
    // With a sink each block is mixed, converted and passed on at once, so no reservation is made
    // for the claimed length.
    auto mix = MonoMix::start(format.channels, format.samplerate, limits, &sink);
    if (!mix) return std::unexpected(std::move(mix.error()));
    sf_command(sound, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    constexpr std::size_t chunk_frames = 4096;
    std::vector<float> chunk(chunk_frames * static_cast<std::size_t>(format.channels));
    std::size_t frames = 0;
    for (;;) {
        const sf_count_t read =
            sf_readf_float(sound, chunk.data(), static_cast<sf_count_t>(chunk_frames));
        if (read <= 0) break;
        frames += static_cast<std::size_t>(read);
        if (auto added = mix->add(chunk.data(), static_cast<std::size_t>(read)); !added)
            return std::unexpected(std::move(added.error()));
    }
    // Unlike in `decode_bytes`, the blocks before the damage have already reached the sink, so a
    // caller can see an error after receiving samples.
    if (sf_error(sound) != SF_ERR_NO_ERROR)
        return std::unexpected(read_failure(frames, format.samplerate));
    (void)std::move(*mix).finish();
    // Read after `finish`, which may still push the converter's tail to the sink and raise the
    // count.
    return mix->handed();
}

std::optional<double> header_seconds(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    io::Descriptor file(fd);
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uintmax_t>(info.st_size) > max_file_bytes) return std::nullopt;

    // An MPEG stream, perhaps behind ID3 tags, is left to decoding: the general
    // library would guess its length and print its diagnostics doing so.
    std::byte head[4096];
    // One read is enough, as the checks work on however many bytes arrive, even none.
    const ssize_t got = ::pread(file.get(), head, sizeof head, 0);
    if (got < 0) return std::nullopt;
    const std::span<const std::byte> start(head, static_cast<std::size_t>(got));
    if (is_mpeg_audio(start) || (got >= 3 && std::memcmp(head, "ID3", 3) == 0)) return std::nullopt;

    SF_INFO format{};
    SNDFILE* sound = sf_open_fd(file.get(), SFM_READ, &format, SF_FALSE);
    if (sound == nullptr) return std::nullopt;
    // The open has already filled `format`, so the handle is not needed for the sums below.
    sf_close(sound);
    // SF_COUNT_MAX stands for an unknown length, and rates under 1000 Hz are ones `MonoMix::start`
    // refuses. Otherwise 441000 frames at 44100 Hz give 10 seconds.
    if (format.frames <= 0 || format.frames == SF_COUNT_MAX || format.samplerate < 1000)
        return std::nullopt;
    return static_cast<double>(format.frames) / static_cast<double>(format.samplerate);
}

}  // namespace velorin
