#include "audio/decode/mpeg_stream.hpp"

#include <fmt/format.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "audio/decode/mono_mix.hpp"

namespace velorin {
namespace {

// Bytes handed to the decoder at a time, and output bytes asked of it.
constexpr std::size_t kFeedBytes = 1 << 16;
constexpr std::size_t kOutputBytes = 1 << 16;
// An ID3v2 tag: "ID3", version (2 bytes), flags, four 7-bit size bytes.
constexpr std::size_t kId3HeaderBytes = 10;

std::uint8_t byte_at(std::span<const std::byte> bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// Where the audio starts after the ID3v2 tags at the front, if they are whole.
std::optional<std::size_t> after_id3_tags(std::span<const std::byte> bytes) {
    std::size_t at = 0;
    while (bytes.size() - at >= kId3HeaderBytes && byte_at(bytes, at) == 'I' &&
           byte_at(bytes, at + 1) == 'D' && byte_at(bytes, at + 2) == '3') {
        std::size_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            const std::uint8_t b = byte_at(bytes, at + i);
            if (b & 0x80) return std::nullopt;
            size = (size << 7) | b;
        }
        const bool footer = (byte_at(bytes, at + 5) & 0x10) != 0;
        const std::size_t tag = kId3HeaderBytes + size + (footer ? kId3HeaderBytes : 0);
        if (tag > bytes.size() - at) return std::nullopt;
        at += tag;
    }
    return at;
}

// A frame header: 11 sync bits, a known version and layer, a bitrate index
// that is not the forbidden one and a known sample rate.
bool is_frame_header(std::span<const std::byte> bytes, std::size_t at) {
    if (bytes.size() - at < 4) return false;
    const std::uint8_t b1 = byte_at(bytes, at + 1), b2 = byte_at(bytes, at + 2);
    const bool sync = byte_at(bytes, at) == 0xFF && (b1 & 0xE0) == 0xE0;
    const bool version = ((b1 >> 3) & 3) != 1;
    const bool layer = ((b1 >> 1) & 3) != 0;
    const bool bitrate = (b2 >> 4) != 15;
    const bool rate = ((b2 >> 2) & 3) != 3;
    return sync && version && layer && bitrate && rate;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A feed-mode decoder that prints nothing and hands out float frames at the
// stream's own rate and channel count.
[[nodiscard]] std::expected<Handle, DecodeError> open_decoder() {
    // Needed once per process by older versions of the library, harmless after.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) return std::unexpected(decode_failure(mpg123_plain_strerror(error)));
    mpg123_handle* h = handle.get();
    // QUIET first, so that nothing below can print.
    if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) != MPG123_OK ||
        mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0) != MPG123_OK ||
        mpg123_format_none(h) != MPG123_OK) {
        return std::unexpected(decode_failure(mpg123_strerror(h)));
    }
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i) {
        if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) !=
            MPG123_OK) {
            return std::unexpected(decode_failure(mpg123_strerror(h)));
        }
    }
    if (mpg123_open_feed(h) != MPG123_OK)
        return std::unexpected(decode_failure(mpg123_strerror(h)));
    return handle;
}

}  // namespace

bool is_mpeg_audio(std::span<const std::byte> bytes) {
    const std::optional<std::size_t> audio = after_id3_tags(bytes);
    return audio && is_frame_header(bytes, *audio);
}

namespace {

// Decodes what `next` hands out, chunk by chunk, until `done` says the
// stream has no more.
template <class Next, class Done>
[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_from(Next next,
                                                                         Done done_feeding,
                                                                         const DecodeLimits& limits,
                                                                         const SampleSink* sink,
                                                                         std::uint64_t* handed) {
    auto decoder = open_decoder();
    if (!decoder) return std::unexpected(std::move(decoder.error()));
    mpg123_handle* h = decoder->get();

    std::optional<MonoMix> mix;
    std::vector<float> output(kOutputBytes / sizeof(float));
    bool feed_next = true;
    for (;;) {
        std::span<const std::byte> input;
        if (feed_next) {
            input = next();
            feed_next = false;
        }
        std::size_t done = 0;
        const int result = mpg123_decode(
            h, reinterpret_cast<const unsigned char*>(input.data()), input.size(),
            reinterpret_cast<unsigned char*>(output.data()), output.size() * sizeof(float), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
                return std::unexpected(decode_failure(mpg123_strerror(h)));
            }
            if (!mix) {
                auto started = MonoMix::start(channels, static_cast<int>(rate), limits, sink);
                if (!started) return std::unexpected(std::move(started.error()));
                mix.emplace(std::move(*started));
            } else if (mix->channels() != channels || mix->rate() != rate) {
                // A frame of another rate or channel count is damage (or a
                // second recording glued on): the recording ends before it,
                // as a cut file keeps what is there.
                break;
            }
        }
        if (done > 0 && mix) {
            const std::size_t frames =
                done / sizeof(float) / static_cast<std::size_t>(mix->channels());
            if (auto added = mix->add(output.data(), frames); !added)
                return std::unexpected(std::move(added.error()));
        }
        if (result == MPG123_NEED_MORE) {
            if (done_feeding()) break;
            feed_next = true;
        } else if (result == MPG123_DONE) {
            break;
        } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            return std::unexpected(decode_failure(mpg123_strerror(h)));
        }
    }
    if (!mix) return std::unexpected(decode_failure("no MPEG audio frames found"));
    std::vector<float> samples = std::move(*mix).finish();
    if (handed) *handed = mix->handed();
    return samples;
}

}  // namespace

[[nodiscard]] std::expected<std::vector<float>, DecodeError> decode_mpeg(
    std::span<const std::byte> bytes, const DecodeLimits& limits) {
    std::size_t fed = 0;
    const auto next = [&] {
        const std::size_t size = std::min(kFeedBytes, bytes.size() - fed);
        const std::span<const std::byte> chunk = bytes.subspan(fed, size);
        fed += size;
        return chunk;
    };
    return decode_from(
        next, [&] { return fed == bytes.size(); }, limits, nullptr, nullptr);
}

[[nodiscard]] std::expected<std::uint64_t, DecodeError> decode_mpeg_streamed(
    int fd, std::uint64_t size, const SampleSink& sink, const DecodeLimits& limits) {
    std::vector<std::byte> buffer(kFeedBytes);
    std::uint64_t fed = 0;
    const auto next = [&] {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kFeedBytes, size - fed));
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n =
                ::pread(fd, buffer.data() + got, want - got, static_cast<off_t>(fed + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file that shrinks while it is read ends where it now ends.
        fed = got < want ? size : fed + got;
        return std::span<const std::byte>(buffer.data(), got);
    };
    std::uint64_t handed = 0;
    auto decoded = decode_from(
        next, [&] { return fed == size; }, limits, &sink, &handed);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    return handed;
}

}  // namespace velorin
