/*
 * Keeps one mode per file name in an ordered map and converts it to and from text lines. Both
 * parsing and choosing overwrite an earlier entry for the same name.
 */
#include "store/song_modes.hpp"

#include <fmt/format.h>

#include "store/lines.hpp"

namespace velorin {
namespace {

// A name or word that would not read back as itself is never written.
bool writable(std::string_view text, bool may_hold_spaces) {
    if (text.empty() || store_lines::trim(text) != text) return false;
    for (char c : text) {
        if (c == '\n' || c == '\r') return false;
        if (!may_hold_spaces && store_lines::is_space(c)) return false;
    }
    return true;
}

}  // namespace

SongModes SongModes::parse(std::string_view text) {
    SongModes modes;
    store_lines::for_each_line(text, [&](std::string_view raw) {
        auto [mode, file_name, has_name] = store_lines::split_head(store_lines::trim(raw));
        if (!has_name || file_name.empty()) return;
        modes.entries_.insert_or_assign(std::string(file_name), std::string(mode));
    });
    return modes;
}

std::string SongModes::serialize() const {
    std::string text;
    for (const auto& [file_name, mode] : entries_) {
        // The mode comes first on the line, so a space in it would move the split: mode "a b" for
        // file "x" would read back as "a" for "b x". Such an entry stays in memory but is left out
        // of the text.
        if (!writable(file_name, true) || !writable(mode, false)) continue;
        text += fmt::format("{} {}\n", mode, file_name);
    }
    return text;
}

void SongModes::choose(std::string_view file_name, std::string_view mode) {
    entries_.insert_or_assign(std::string(file_name), std::string(mode));
}

// The view points into the stored string, so a later `choose` for the same file can invalidate it.
std::optional<std::string_view> SongModes::chosen(std::string_view file_name) const {
    auto it = entries_.find(file_name);
    if (it == entries_.end()) return std::nullopt;
    return std::string_view(it->second);
}

}  // namespace velorin
