#pragma once
// The pianists the player chooses from: one folder per character under the
// assets' characters folder, holding character.cfg, its pictures and an
// optional layout.cfg.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "character/character_error.hpp"
#include "character/layout.hpp"
#include "character/theme.hpp"

namespace velorin {

struct Character {
    std::string id;  // the folder's name
    std::string name;
    std::filesystem::path folder;
    Layout layout;  // its hall and portrait are those of character.cfg
    Theme theme;

    std::filesystem::path hall_path() const { return folder / layout.hall; }
    std::filesystem::path portrait_path() const { return folder / layout.portrait; }

    // Loads one character folder. Nothing when the folder is not a character
    // (no readable UTF-8 character.cfg, or its hall or portrait picture is not
    // an existing file); an error for a bad character.cfg or layout file.
    // Without a layout file of its own the character takes `fallback`, or the
    // default layout when there is none.
    [[nodiscard]] static std::expected<std::optional<Character>, CharacterError> load(
        const std::filesystem::path& folder, const std::optional<Layout>& fallback);

    // Id "nilo", name "Nilo", no folder, the default layout and theme.
    static Character placeholder();

    bool operator==(const Character&) const = default;
};

// The id of the game's star, the first of the list and the fallback of a lookup.
inline constexpr std::string_view default_character_id = "nilo";
inline constexpr std::string_view character_file_name = "character.cfg";

// Receives one line about a character that could not be loaded.
using CharacterReport = std::function<void(std::string_view)>;

// Prints a line to standard error.
void report_to_stderr(std::string_view line);

// Loads "nilo" first (its layout becomes the fallback of the others), then
// every other sub-folder in ascending path order. A character that fails to
// load is reported with "Skipping character {folder}: {reason}" and left out.
std::vector<Character> scan(const std::filesystem::path& characters_folder,
                            const CharacterReport& report = report_to_stderr);

// The index of the first character with the id, else of "nilo", else 0.
std::size_t find(std::span<const Character> characters, std::string_view id);

}  // namespace velorin
