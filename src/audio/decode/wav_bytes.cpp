/*
 * Encodes float samples as a WAV file held in memory by giving libsndfile a set of hooks in place
 * of a real file. The library gets the address of one MemorySink and passes it back to every hook,
 * so the bytes and the position live in that object for the whole encoding. Samples are written in
 * one call, the file is closed, and only then are the bytes moved out. A failure in any of these
 * steps comes back as an encode error with no partial bytes.
 */
#include "audio/decode/wav_bytes.hpp"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/decode/memory_io.hpp"

namespace velorin {
namespace {

// A growing byte buffer that libsndfile writes through its virtual I/O hooks;
// the encoder seeks back to fill in the header's sizes.
struct MemorySink {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

MemorySink& sink_of(void* user) {
    return *static_cast<MemorySink*>(user);
}

sf_count_t sink_length(void* user) {
    return static_cast<sf_count_t>(sink_of(user).bytes.size());
}

sf_count_t sink_seek(sf_count_t offset, int whence, void* user) {
    MemorySink& sink = sink_of(user);
    const sf_count_t target = memory_seek_target(
        sink.position, static_cast<sf_count_t>(sink.bytes.size()), offset, whence);
    // A negative target reports failure and leaves the position where it was.
    if (target >= 0) sink.position = target;
    return target;
}

sf_count_t sink_read(void* destination, sf_count_t count, void* user) {
    MemorySink& sink = sink_of(user);
    return memory_read_at(sink.bytes.data(), static_cast<sf_count_t>(sink.bytes.size()),
                          sink.position, destination, count);
}

sf_count_t sink_write(const void* source, sf_count_t count, void* user) {
    MemorySink& sink = sink_of(user);
    if (count <= 0) return 0;
    const auto end = static_cast<std::size_t>(sink.position + count);
    // Grows only when the write ends past the last byte: with 100 bytes, 4 written at position 4
    // end at 8 and overwrite in place, which is how the header is patched.
    if (end > sink.bytes.size()) sink.bytes.resize(end);
    std::memcpy(sink.bytes.data() + sink.position, source, static_cast<std::size_t>(count));
    sink.position += count;
    return count;
}

sf_count_t sink_tell(void* user) {
    return sink_of(user).position;
}

std::unexpected<DecodeError> encode_failed(std::string message) {
    return std::unexpected(DecodeError{DecodeError::Kind::encode, std::move(message)});
}

}  // namespace

[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> float_wav_bytes(
    std::span<const float> interleaved, int channels, int rate) {
    // Also keeps the frame count below from dividing by zero.
    if (channels <= 0) return encode_failed("cannot encode WAV: no channels");
    MemorySink sink;
    SF_VIRTUAL_IO io{sink_length, sink_seek, sink_read, sink_write, sink_tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr)
        return encode_failed(fmt::format("cannot encode WAV: {}", sf_strerror(nullptr)));
    // Has to come before the first samples are written, while the header can still change.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Whole frames only: 7 samples in 2 channels give 3 frames and the last sample is left out.
    const auto frames =
        static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    // The text is copied while the file is open, since the handle is gone after sf_close.
    const std::string failure = written == frames ? std::string() : sf_strerror(file);
    // Closing writes the final sizes into the header.
    if (sf_close(file) != 0 && failure.empty()) return encode_failed("cannot encode WAV");
    if (!failure.empty()) return encode_failed(fmt::format("cannot encode WAV: {}", failure));
    return std::move(sink.bytes);
}

}  // namespace velorin
