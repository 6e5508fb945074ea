#pragma once
// The chart of a piano run: notes on the keys of its keyboard (30, or up to
// 88 when it covers a song's whole range), taps and holds.
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "game/game_error.hpp"
#include "game/piano/keyboard.hpp"

namespace velorin {

struct SongProgram;

struct PianoNote {
    bool hold = false;      // held long enough to be a hold
    float end = 0;          // seconds
    std::uint32_t key = 0;  // 0..keys − 1
    float start = 0;        // seconds
};

struct PianoChart {
    std::vector<PianoNote> notes;     // ascending by start, then key
    std::uint32_t moved = 0;          // notes moved by octaves to fit the keyboard
    std::int32_t base = -21;          // the pitch of key 0, always a C
    float length = 0;                 // seconds
    std::uint32_t keys = piano_keys;  // on the keyboard
};

// The minimum hold length piano mode plays with.
inline constexpr float default_hold_min = 0.45f;

// The base (a C) whose `keys` keys cover most of the given whole-number
// pitches; pitches count semitones from the A above middle C.
std::int32_t choose_base(const std::vector<std::int32_t>& pitches, std::uint32_t keys = piano_keys);

// The keys of a keyboard that plays every pitch where it is: whole octaves
// from a C to a C around them, at least 30 and at most 88 keys.
std::uint32_t whole_range_keys(const std::vector<std::int32_t>& pitches);

// The key of `pitch` on the keyboard of `keys` keys starting at `base`, moved
// by whole octaves into range, and whether it had to be moved.
std::pair<std::uint32_t, bool> fold(std::int32_t pitch, std::int32_t base,
                                    std::uint32_t keys = piano_keys);

// Rounds a pitch to a whole number, halves away from zero; pitches far outside
// any keyboard are clamped, and a pitch that is not a number counts as 0.
std::int32_t round_pitch(float pitch);

// How wide the keyboard of a piano chart is.
enum class KeyboardWidth : std::uint8_t {
    Standard,    // 30 keys; notes outside them move by octaves
    WholeRange,  // `whole_range_keys` of the notes (for a MIDI keyboard)
};

// The piano chart of the program's "Lead" layer.
[[nodiscard]] std::expected<PianoChart, GameError> piano_chart(
    const SongProgram& program, float hold_min, KeyboardWidth width = KeyboardWidth::Standard);

}  // namespace velorin
