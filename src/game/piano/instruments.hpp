#pragma once
// The piano instruments the player can choose from, and the sounds they play.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/section_list.hpp"
#include "game/game_error.hpp"
#include "song/model/sound.hpp"

namespace velorin {

struct SongProgram;

struct Instrument {
    std::string name;   // the sound it plays
    std::string label;  // shown in the settings
    float fade = 0;     // seconds a held key rings before it has died away; 0: never fades

    bool operator==(const Instrument&) const = default;
};

// The built-in instrument list, in configuration line format: one section per
// instrument with its `label` and `fade`.
extern const std::string_view builtin_instruments;

// The built-in sound bank: a track document with one sound per instrument.
extern const std::string_view piano_bank_text;

// The instruments of the built-in list, in its order.
[[nodiscard]] std::expected<std::vector<Instrument>, GameError> instruments();

// Reads an instrument list; the instruments are its sections in written order.
[[nodiscard]] std::expected<std::vector<Instrument>, GameError> parse_instruments(
    std::string_view text);

// The instrument of that name, if the list has one.
const Instrument* find(const std::vector<Instrument>& list, std::string_view name);

// The sounds of the built-in bank.
[[nodiscard]] std::expected<SectionList<Sound>, GameError> sound_bank();

// The bank's sounds together with the program's own; the program's sound wins
// where both define one name.
[[nodiscard]] std::expected<SectionList<Sound>, GameError> merged_sounds(
    const SongProgram& program);

// The piano sound a song asks for with a tag "sound:{name}", if any.
std::optional<std::string> song_default(const SongProgram& program);

// Gives the program the merged sounds and makes its "Lead" layer, and every
// layer its subtracks reach, play `sound`.
[[nodiscard]] std::expected<void, GameError> apply_to_song(SongProgram& program,
                                                           std::string_view sound);

}  // namespace velorin
