#include "store/settings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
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

// The words an enum setting is saved as, in the enum's order.
constexpr std::array<std::string_view, 3> key_labels_words{"letters", "notes", "off"};
constexpr std::array<std::string_view, 2> keyboard_layout_words{"zig-zag", "rows"};
constexpr std::array<std::string_view, 3> melody_words{"off", "quiet", "on"};
constexpr std::array<std::string_view, 3> hit_timing_words{"off", "early-late", "milliseconds"};

template <typename Enum, std::size_t N>
void read_word(std::string_view value, const std::array<std::string_view, N>& words, Enum& out) {
    for (std::size_t i = 0; i < N; ++i)
        if (words[i] == value) out = static_cast<Enum>(i);
}

template <typename Enum, std::size_t N>
std::string_view word_of(Enum value, const std::array<std::string_view, N>& words) {
    return words[static_cast<std::size_t>(value)];
}

// A key name is one word of letters and digits ("KeyD", "Escape").
bool is_key_name(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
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
        } else if (key == "key_labels") {
            read_word(value, key_labels_words, settings.key_labels);
        } else if (key == "keyboard_layout") {
            read_word(value, keyboard_layout_words, settings.keyboard_layout);
        } else if (key == "melody_in_backing") {
            read_word(value, melody_words, settings.melody_in_backing);
        } else if (key == "wait_for_keys") {
            settings.wait_for_keys = value == "true";
        } else if (key == "note_speed") {
            // Kept to the tenth of a second the settings screen steps in.
            if (auto speed = parse_number<double>(value);
                speed && *speed >= min_note_speed - 1e-6 && *speed <= max_note_speed + 1e-6) {
                settings.note_speed = static_cast<float>(std::round(*speed * 10.0) / 10.0);
            }
        } else if (key == "hit_timing") {
            read_word(value, hit_timing_words, settings.hit_timing);
        } else if (key == "visual_offset_ms") {
            if (auto offset = parse_number<std::int32_t>(value)) {
                settings.visual_offset_ms =
                    std::clamp(*offset, min_note_offset_ms, max_note_offset_ms);
            }
        } else if (key == "lane_keys" || key == "pause_key") {
            // Read whole or not at all: four lane keys, or Pause's one.
            const std::size_t first = key == "lane_keys" ? 0 : bound_keys - 1;
            const std::size_t count = key == "lane_keys" ? bound_keys - 1 : 1;
            std::array<std::string, bound_keys> keys = settings.keys;
            std::string_view rest = value;
            for (std::size_t i = 0; i < count; ++i) {
                auto [word, after, has_more] = store_lines::split_head(rest);
                if (!is_key_name(word)) return;
                keys[first + i] = std::string(word);
                rest = after;
            }
            if (!store_lines::trim(rest).empty()) return;
            settings.keys = std::move(keys);
        }
    });
    return settings;
}

std::string Settings::serialize() const {
    std::string text = fmt::format(
        "volume {:.3f}\nfullscreen {}\nnote_offset_ms {}\ncharacter {}\nsound {}\ndifficulty {}\n",
        volume, fullscreen ? "true" : "false", note_offset_ms,
        savable(character.empty() ? Settings{}.character : character, Settings{}.character),
        savable(sound, ""), difficulty_name(difficulty));
    text += fmt::format(
        "key_labels {}\nkeyboard_layout {}\nmelody_in_backing {}\nwait_for_keys {}\n",
        word_of(key_labels, key_labels_words), word_of(keyboard_layout, keyboard_layout_words),
        word_of(melody_in_backing, melody_words), wait_for_keys ? "true" : "false");
    if (note_speed > 0) text += fmt::format("note_speed {:.1f}\n", note_speed);
    text += fmt::format("hit_timing {}\nvisual_offset_ms {}\n",
                        word_of(hit_timing, hit_timing_words), visual_offset_ms);
    const auto key = [&](std::size_t i) {
        return is_key_name(keys[i]) ? std::string_view(keys[i]) : default_keys[i];
    };
    text += fmt::format("lane_keys {} {} {} {}\npause_key {}\n", key(0), key(1), key(2), key(3),
                        key(4));
    return text;
}

}  // namespace velorin
