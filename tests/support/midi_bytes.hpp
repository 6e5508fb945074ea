/*
 * Builds a MIDI file in memory, byte by byte. A test chains calls on a TrackBytes, which append to
 * one growing vector, and passes the finished tracks to midi_file, which puts each in a
 * length-prefixed chunk behind the header chunk. Events lie in the order of the calls, timed
 * relative to the event before. The closing event of a track is there only when the test calls
 * end.
 */
#pragma once
// Builds Standard MIDI File bytes for tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velorin::test {

using MidiBytes = std::vector<std::uint8_t>;

// Writes seven bits a byte, highest group first, with the top bit set on each byte but the last.
// The loop collects the groups lowest first, so they are written out backwards: 480 gives the
// groups 0x60 and 3, and the bytes 83 60. Zero still takes one byte, and five groups cover 32
// bits.
inline void put_quantity(MidiBytes& out, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Highest byte first, as chunk lengths need: 480 becomes 00 00 01 E0.
inline void put32(MidiBytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The events of one track chunk; each call appends one event after `dt` ticks.
struct TrackBytes {
    MidiBytes data;

    // Adds no delta time, so a call of delta has to come before each event written this way.
    TrackBytes& raw(std::initializer_list<std::uint8_t> bytes) {
        data.insert(data.end(), bytes);
        return *this;
    }
    TrackBytes& delta(std::uint32_t dt) {
        put_quantity(data, dt);
        return *this;
    }
    TrackBytes& on(std::uint32_t dt, int channel, int key, int velocity = 100) {
        delta(dt);
        return raw({static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(velocity)});
    }
    TrackBytes& off(std::uint32_t dt, int channel, int key, int velocity = 64) {
        delta(dt);
        return raw({static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key),
                    static_cast<std::uint8_t>(velocity)});
    }
    TrackBytes& program(std::uint32_t dt, int channel, int program) {
        delta(dt);
        return raw({static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
    }
    TrackBytes& controller(std::uint32_t dt, int channel, int number, int value) {
        delta(dt);
        return raw({static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
                    static_cast<std::uint8_t>(value)});
    }
    // The value has 14 bits with its rest at 8192, and the low seven go first: 8192 is sent as 00
    // 40.
    TrackBytes& bend(std::uint32_t dt, int channel, int value) {
        delta(dt);
        return raw({static_cast<std::uint8_t>(0xE0 | channel),
                    static_cast<std::uint8_t>(value & 0x7F),
                    static_cast<std::uint8_t>((value >> 7) & 0x7F)});
    }
    // The time goes into three bytes, highest first, so bits above the 24th are dropped; 500000
    // (120 bpm) becomes 07 A1 20.
    TrackBytes& tempo(std::uint32_t dt, std::uint32_t micros_per_quarter) {
        delta(dt);
        return raw({0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros_per_quarter >> 16),
                    static_cast<std::uint8_t>(micros_per_quarter >> 8),
                    static_cast<std::uint8_t>(micros_per_quarter)});
    }
    TrackBytes& meta_text(std::uint32_t dt, int type, const std::string& text) {
        delta(dt);
        raw({0xFF, static_cast<std::uint8_t>(type)});
        // The length counts bytes, not characters, and takes a second byte itself from 128 on.
        put_quantity(data, static_cast<std::uint32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    TrackBytes& name(std::uint32_t dt, const std::string& text) { return meta_text(dt, 3, text); }
    TrackBytes& end(std::uint32_t dt = 0) {
        delta(dt);
        return raw({0xFF, 0x2F, 0x00});
    }
};

// Reads exactly four characters of `id`. The length covers the body alone, not the eight bytes of
// id and length before it.
inline MidiBytes chunk(const char* id, const MidiBytes& body) {
    MidiBytes out(id, id + 4);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline MidiBytes midi_header(int format, int tracks, int division) {
    MidiBytes body{0,
                   static_cast<std::uint8_t>(format),
                   static_cast<std::uint8_t>(tracks >> 8),
                   static_cast<std::uint8_t>(tracks),
                   static_cast<std::uint8_t>(division >> 8),
                   static_cast<std::uint8_t>(division)};
    return chunk("MThd", body);
}

// A whole file: format 1 (0 for a single track), the given division, the tracks in order.
inline MidiBytes midi_file(const std::vector<TrackBytes>& tracks, int division = 480) {
    // An empty list also gives format 1, with a track count of 0.
    MidiBytes out =
        midi_header(tracks.size() == 1 ? 0 : 1, static_cast<int>(tracks.size()), division);
    for (const auto& t : tracks) {
        const auto c = chunk("MTrk", t.data);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

}  // namespace velorin::test
