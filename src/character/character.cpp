/*
 * Loads characters from folders on disk and looks them up by id. `scan` loads the default
 * character first, keeps its layout as the fallback for the others, then loads the remaining
 * folders in sorted order through `Character::load`. A load has three outcomes: a character,
 * nothing when the folder does not hold a usable one, or an error, which `scan` reports before
 * going on with the next folder. `find` turns an id into an index into such a list.
 */
#include "character/character.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "character/character_file.hpp"
#include "character/config_file.hpp"
#include "document/text.hpp"
#include "io/escape.hpp"

namespace velorin {

namespace {

// The error_code overload does not throw: a missing or unreachable path simply counts as no file.
bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string id_of(const std::filesystem::path& folder) {
    std::filesystem::path name = folder.filename();
    // A path with a trailing slash has an empty filename: "characters/mia/" gives "" and then
    // "mia" from its parent path.
    if (name.empty()) name = folder.parent_path().filename();
    const std::string text = name.string();
    // Names that are empty or not valid UTF-8 fall back to the default id, so ids are always valid
    // text but need not be unique.
    if (text.empty() || !is_valid_utf8(text)) return std::string(default_character_id);
    return text;
}

// A file's fault led by its path.
CharacterError in_file(const std::filesystem::path& path, const CharacterError& error) {
    return CharacterError{fmt::format("{}: {}", path.string(), error.display())};
}

}  // namespace

std::expected<std::optional<Character>, CharacterError> Character::load(
    const std::filesystem::path& folder, const std::optional<Layout>& fallback) {
    const std::filesystem::path character_path = folder / character_file_name;
    const std::expected<std::string, CharacterError> text =
        character_files::read_text(character_path);
    // An unreadable character file means this folder is no character and is passed over quietly;
    // one that is too large is reported as an error.
    if (!text) {
        if (character_files::too_large(character_path))
            return std::unexpected(in_file(character_path, text.error()));
        return std::nullopt;
    }
    std::expected<CharacterFile, CharacterError> file = CharacterFile::parse(*text);
    if (!file) return std::unexpected(in_file(character_path, file.error()));
    // Both pictures have to exist as files; otherwise the folder counts as no character, without
    // an error.
    if (!is_file(folder / file->hall) || !is_file(folder / file->portrait)) return std::nullopt;

    const std::filesystem::path layout_path =
        folder / (file->layout ? *file->layout : std::string(layout_file_name));
    // The layout comes from the first source that applies: the file the character names, else the
    // standard layout file, else `fallback`, else the built-in defaults. A file that was read but
    // does not parse is an error in either case.
    Layout layout;
    if (const std::expected<std::string, CharacterError> layout_text =
            character_files::read_text(layout_path)) {
        std::expected<Layout, CharacterError> parsed = Layout::parse(*layout_text);
        if (!parsed) return std::unexpected(in_file(layout_path, parsed.error()));
        layout = std::move(*parsed);
    } else if (file->layout) {
        // A layout named by the character must be readable; the fallback is just for characters
        // that name none.
        return std::unexpected(in_file(layout_path, layout_text.error()));
    } else {
        layout = fallback ? *fallback : Layout::defaults();
    }
    // Set last, whichever layout was chosen, because a fallback layout carries the picture names
    // of another character.
    layout.hall = file->hall;
    layout.portrait = file->portrait;

    return Character{
        .id = id_of(folder),
        .name = std::move(file->name),
        .folder = folder,
        .layout = std::move(layout),
        .theme = file->theme,
    };
}

// Built without reading the disk, so it cannot fail to load; the folder is empty because no files
// stand behind it.
Character Character::placeholder() {
    return Character{
        .id = std::string(default_character_id),
        .name = "Nilo",
        .folder = {},
        .layout = Layout::defaults(),
        .theme = Theme{},
    };
}

void report_to_stderr(std::string_view line) {
    fmt::print(stderr, "{}\n", line);
}

std::vector<Character> scan(const std::filesystem::path& characters_folder,
                            const CharacterReport& report) {
    std::vector<Character> characters;
    std::optional<Layout> fallback;
    const auto skip = [&](const std::filesystem::path& folder, std::string_view reason) {
        report(
            io::escape_controls(fmt::format("Skipping character {}: {}", folder.string(), reason)));
    };

    // Loaded ahead of the others because they need its layout, and so placed at index 0 when it
    // loads. If it does not, the others get no fallback and end up with the built-in defaults.
    const std::filesystem::path star = characters_folder / default_character_id;
    if (auto loaded = Character::load(star, std::nullopt); !loaded) {
        report(io::escape_controls(fmt::format("Skipping character {}: {}", default_character_id,
                                               loaded.error().display())));
    } else if (*loaded) {
        // Copied before the character is moved into the list on the next line.
        fallback = (*loaded)->layout;
        characters.push_back(std::move(**loaded));
    }

    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // A folder that cannot be opened gives no entries, and an error midway ends the walk but keeps
    // the folders found so far.
    for (std::filesystem::directory_iterator it(characters_folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind_error;
        if (!it->is_directory(kind_error)) continue;
        if (it->path().filename() == default_character_id) continue;
        folders.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the list the same from run to run, so "zed"
    // and "ada" come out as "ada", "zed" after the default character.
    std::ranges::sort(folders);

    for (const std::filesystem::path& folder : folders) {
        auto loaded = Character::load(folder, fallback);
        if (!loaded) {
            skip(folder, loaded.error().display());
        } else if (*loaded) {
            characters.push_back(std::move(**loaded));
        }
    }
    return characters;
}

// Falls back from the wanted id to the default id and then to 0. The first match wins among equal
// ids. An empty list also gives 0, so check for that before indexing.
std::size_t find(std::span<const Character> characters, std::string_view id) {
    const auto with_id = [&](std::string_view wanted) {
        return std::ranges::find_if(characters, [&](const Character& c) { return c.id == wanted; });
    };
    if (auto it = with_id(id); it != characters.end())
        return static_cast<std::size_t>(it - characters.begin());
    if (auto it = with_id(default_character_id); it != characters.end())
        return static_cast<std::size_t>(it - characters.begin());
    return 0;
}

}  // namespace velorin
