#include "store/settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "store/lines.hpp"

namespace velorin {
namespace {

// The whole text must be the number; a leading "+" is accepted.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

// A name that would not read back as itself (a line break inside, or white
// space at either end) is written as the fallback instead: written as it is,
// it would corrupt the lines after it.
std::string_view savable(std::string_view value, std::string_view fallback) {
    if (value.find('\n') != std::string_view::npos || store_lines::trim(value) != value)
        return fallback;
    return value;
}

}  // namespace

Settings Settings::parse(std::string_view text) {
    Settings settings;
    store_lines::for_each_line(text, [&](std::string_view raw) {
        std::string_view line = store_lines::trim(raw);
        if (line.empty()) return;
        auto [key, value, has_value] = store_lines::split_head(line);
        if (key == "volume") {
            // A volume that is not a number (nan) is ignored like any bad value.
            // Read wide, then narrowed: a value past the float range clamps
            // like any other out-of-range volume instead of being dropped, and
            // adding 0 turns -0 into 0 so the file never says "-0.000".
            if (auto volume = parse_number<double>(value); volume && !std::isnan(*volume)) {
                settings.volume =
                    std::clamp(static_cast<float>(*volume), min_volume, max_volume) + 0.0f;
            }
        } else if (key == "fullscreen") {
            settings.fullscreen = value == "true";
        } else if (key == "note_offset_ms") {
            if (auto offset = parse_number<std::int32_t>(value)) {
                settings.note_offset_ms =
                    std::clamp(*offset, min_note_offset_ms, max_note_offset_ms);
            }
        } else if (key == "character") {
            if (!value.empty()) settings.character = std::string(value);
        } else if (key == "sound") {
            settings.sound = std::string(value);
        } else if (key == "difficulty") {
            if (auto difficulty = difficulty_from_name(value)) settings.difficulty = *difficulty;
        }
    });
    return settings;
}

std::string Settings::serialize() const {
    return fmt::format(
        "volume {:.3f}\nfullscreen {}\nnote_offset_ms {}\ncharacter {}\nsound {}\ndifficulty {}\n",
        volume, fullscreen ? "true" : "false", note_offset_ms,
        savable(character.empty() ? Settings{}.character : character, Settings{}.character),
        savable(sound, ""), difficulty_name(difficulty));
}

}  // namespace velorin
