/*
 * Reads a Standard MIDI File from memory into a MidiFile of per-track event lists. parse_midi
 * checks the header, then goes from chunk to chunk and hands the body of each MTrk chunk it needs
 * to a TrackReader. The reader turns delta times into absolute ticks, keeps the events a song can
 * use and steps over the others. Lengths are checked against the bytes that remain before anything
 * behind them is read, and the first fault ends the parse with a message instead of a partial
 * file.
 */
#include "song/track/midi/smf.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string_view>

#include "io/propagate.hpp"

namespace velorin {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::unexpected<MidiParseError> fail(std::string message) {
    return std::unexpected(MidiParseError{std::move(message)});
}

// The caller must have checked that four bytes exist from `at` on. The most significant comes
// first, so 00 00 00 06 reads as 6.
std::uint32_t be32(Bytes b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

std::uint16_t be16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// A chunk id as text for messages; bytes that are not printable show as '?'.
std::string chunk_name(Bytes b, std::size_t at) {
    std::string name;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = b[at + i];
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return name;
}

// Walks the bytes of one track chunk.
class TrackReader {
  public:
    // `begin` and `end` are offsets into the whole file, not into the chunk, so that error
    // messages can give a position in the file.
    TrackReader(Bytes file, std::size_t begin, std::size_t end, std::size_t number)
        : file_(file), pos_(begin), end_(end), number_(number) {}

    [[nodiscard]] std::expected<MidiTrack, MidiParseError> read() {
        MidiTrack track;
        std::uint64_t tick = 0;
        // A real status byte is at least 0x80, so 0 can mean that none has been seen yet.
        std::uint8_t running = 0;
        while (pos_ < end_) {
            const auto delta = quantity();
            if (!delta) return std::unexpected(delta.error());
            tick += *delta;
            if (pos_ >= end_) return error("the track ends inside an event");
            std::uint8_t status = file_[pos_];
            // A byte below 0x80 is already data: the last channel status applies again, and pos_
            // stays put so that channel_event reads this byte. After 90 3C 64, the bytes 00 3E 64
            // strike key 0x3E at the same tick.
            if (status < 0x80) {
                if (running == 0) {
                    return error(fmt::format("data byte 0x{:02X} without running status", status));
                }
                status = running;
            } else {
                ++pos_;
                if (status < 0xF0) running = status;
            }
            // Set for every event, the end-of-track event included, so silence after the last note
            // still counts.
            track.end_tick = tick;
            if (status < 0xF0) {
                if (auto ok = channel_event(track, status, tick); !ok)
                    return std::unexpected(ok.error());
            } else if (status == 0xF0 || status == 0xF7) {
                if (auto ok = skip_counted(); !ok) return std::unexpected(ok.error());
            } else if (status == 0xFF) {
                const auto ended = meta_event(track, tick);
                if (!ended) return std::unexpected(ended.error());
                if (*ended) break;
            } else {
                // Steps back so that the message gives the position of the status byte itself.
                --pos_;
                return error(
                    fmt::format("status byte 0x{:02X} is not allowed in a MIDI file", status));
            }
        }
        return track;
    }

  private:
    std::unexpected<MidiParseError> error(std::string_view what) const {
        return fail(fmt::format("track {}: {} at byte {}", number_, what, pos_));
    }

    // A variable-length quantity: at most four bytes of seven bits each.
    [[nodiscard]] std::expected<std::uint32_t, MidiParseError> quantity() {
        // Four groups of seven bits make 28, so the value cannot overflow. The bytes 81 48 give 1
        // * 128 + 72 = 200.
        std::uint32_t value = 0;
        const auto start = pos_;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= end_) return error("the track ends inside a variable-length quantity");
            const auto b = file_[pos_++];
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        // The message should point at the first byte of the quantity, not past its fourth.
        pos_ = start;
        return error("variable-length quantity longer than 4 bytes");
    }

    [[nodiscard]] std::expected<std::uint8_t, MidiParseError> data_byte() {
        if (pos_ >= end_) return error("the track ends inside an event");
        const auto b = file_[pos_];
        if (b >= 0x80)
            return error(fmt::format("status byte 0x{:02X} where a data byte was expected", b));
        ++pos_;
        return b;
    }

    [[nodiscard]] std::expected<void, MidiParseError> channel_event(MidiTrack& track,
                                                                    std::uint8_t status,
                                                                    std::uint64_t tick) {
        const std::uint8_t type = status & 0xF0;
        const std::uint8_t channel = status & 0x0F;
        const bool one_byte = type == 0xC0 || type == 0xD0;
        // The data bytes are read before the type is sorted out, so an event that is dropped below
        // still moves pos_ past itself.
        const auto first = data_byte();
        if (!first) return std::unexpected(first.error());
        std::uint8_t second = 0;
        if (!one_byte) {
            const auto b = data_byte();
            if (!b) return std::unexpected(b.error());
            second = *b;
        }
        SmfEvent event;
        event.tick = tick;
        event.channel = channel;
        switch (type) {
            case 0x80:
            case 0x90:
                event.kind = type == 0x80 ? MidiEventKind::NoteOff : MidiEventKind::NoteOn;
                event.key = *first;
                event.velocity = second;
                break;
            case 0xC0:
                event.kind = MidiEventKind::ProgramChange;
                event.value = *first;
                break;
            case 0xE0:
                event.kind = MidiEventKind::PitchBend;
                // The low seven bits come first: 00 40 gives 0x40 << 7 = 8192, the centre that
                // bend_semitones turns into 0.
                event.value = std::uint32_t{*first} | (std::uint32_t{second} << 7);
                break;
            case 0xB0:
                if (!kept_controller(*first)) return {};
                event.kind = MidiEventKind::Controller;
                // A controller's number travels in `key` and its setting in `value`.
                event.key = *first;
                event.value = second;
                break;
            default:  // aftertouch plays no part in a song
                return {};
        }
        track.events.push_back(event);
        return {};
    }

    // Sysex and meta payloads: a length, then that many bytes.
    [[nodiscard]] std::expected<Bytes, MidiParseError> counted() {
        const auto length = quantity();
        if (!length) return std::unexpected(length.error());
        // The length is compared with what is left instead of being added to pos_ first. pos_
        // never passes end_, so the subtraction cannot wrap.
        if (*length > end_ - pos_) {
            return error(fmt::format("a {}-byte event runs past the end of the track", *length));
        }
        const auto payload = file_.subspan(pos_, *length);
        pos_ += *length;
        return payload;
    }

    [[nodiscard]] std::expected<void, MidiParseError> skip_counted() {
        const auto payload = counted();
        if (!payload) return std::unexpected(payload.error());
        return {};
    }

    // Returns true at the end-of-track event.
    [[nodiscard]] std::expected<bool, MidiParseError> meta_event(MidiTrack& track,
                                                                 std::uint64_t tick) {
        if (pos_ >= end_) return error("the track ends inside a meta event");
        const auto type = file_[pos_++];
        // Taken whatever the type is, so that an unknown meta event is stepped over by its length.
        const auto payload = counted();
        if (!payload) return std::unexpected(payload.error());
        const auto data = *payload;
        SmfEvent event;
        event.tick = tick;
        switch (type) {
            case 0x2F:
                // This stops read(). parse_midi moves on by the chunk's stated length, so anything
                // after this event in the chunk is skipped.
                return true;
            case 0x51:
                if (data.size() < 3) return error("a tempo event needs 3 bytes");
                event.kind = MidiEventKind::Tempo;
                // Microseconds per quarter note: 07 A1 20 is 500000, which is 120 quarter notes a
                // minute.
                event.value =
                    (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
                track.events.push_back(event);
                return false;
            case 0x03:
            case 0x04:
                event.kind =
                    type == 0x03 ? MidiEventKind::TrackName : MidiEventKind::InstrumentName;
                // The event carries the index of its text, so the size must be taken before the
                // text is appended; the first text gets 0.
                event.value = static_cast<std::uint32_t>(track.texts.size());
                track.texts.emplace_back(data.begin(), data.end());
                track.events.push_back(event);
                return false;
            default:
                return false;
        }
    }

    Bytes file_;
    std::size_t pos_;
    std::size_t end_;
    std::size_t number_;
};

}  // namespace

[[nodiscard]] std::expected<MidiFile, MidiParseError> parse_midi(Bytes bytes) {
    const std::size_t size = bytes.size();
    // Eight bytes of chunk header and six of body: with these present the fixed reads up to byte
    // 13 are in range and size - 8 below cannot wrap.
    if (size < 14) return fail("the file is too short to be a MIDI file");
    if (chunk_name(bytes, 0) != "MThd")
        return fail("not a MIDI file: it does not start with an 'MThd' chunk");
    const std::uint32_t header_length = be32(bytes, 4);
    if (header_length < 6)
        return fail(fmt::format("the header chunk is {} bytes long, expected 6", header_length));
    if (header_length > size - 8) return fail("the header chunk runs past the end of the file");

    MidiFile file;
    file.format = be16(bytes, 8);
    const std::uint16_t declared = be16(bytes, 10);
    const std::uint16_t division = be16(bytes, 12);
    if (file.format > 2) return fail(fmt::format("unsupported MIDI format {}", file.format));
    if (declared == 0) return fail("the file declares zero tracks");
    if (division & 0x8000) {
        file.timing.smpte = true;
        // The high byte holds the negated frame rate: in a division of 0xE728, 0xE7 is -25, so 25
        // frames a second, and 0x28 is 40 ticks a frame.
        file.timing.frames_per_second =
            static_cast<std::uint8_t>(-static_cast<std::int8_t>(division >> 8));
        file.timing.ticks_per_frame = static_cast<std::uint8_t>(division & 0xFF);
    } else {
        if (division == 0) return fail("the header gives 0 ticks per quarter note");
        file.timing.ticks_per_quarter = division;
    }

    // A header longer than 6 bytes is accepted, and its extra bytes are stepped over here.
    std::size_t pos = 8 + std::size_t{header_length};
    // Only MTrk chunks count towards the declared number; other chunks are skipped, and nothing
    // after the last declared track is looked at. Each turn fails or moves pos on by at least 8
    // bytes, so the loop ends.
    while (file.tracks.size() < declared) {
        if (pos == size) {
            return fail(fmt::format("the file ends after {} of its {} tracks", file.tracks.size(),
                                    declared));
        }
        if (size - pos < 8) return fail(fmt::format("truncated chunk header at byte {}", pos));
        const std::uint32_t length = be32(bytes, pos + 4);
        // The check above keeps this subtraction from wrapping, and this one keeps pos within size
        // for the next turn.
        if (length > size - pos - 8) {
            return fail(
                fmt::format("chunk '{}' at byte {} is {} bytes long, past the end of the file",
                            chunk_name(bytes, pos), pos, length));
        }
        if (chunk_name(bytes, pos) == "MTrk") {
            TrackReader reader(bytes, pos + 8, pos + 8 + length, file.tracks.size() + 1);
            VELORIN_TRY(track, reader.read());
            file.tracks.push_back(std::move(*track));
        }
        pos += 8 + std::size_t{length};
    }
    return file;
}

}  // namespace velorin
