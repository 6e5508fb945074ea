#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorin {

// How densely a chart is played: the easier levels thin notes that follow
// each other too closely (the gaps come from game.cfg). It lives here because
// the saved settings hold one and the game builds on the store.
enum class Difficulty : std::uint8_t { easy = 0, normal = 1, hard = 2 };

inline constexpr std::array<Difficulty, 3> all_difficulties{Difficulty::easy, Difficulty::normal,
                                                            Difficulty::hard};

// The lower-case name used in settings files, menus and on the command line.
constexpr std::string_view difficulty_name(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::easy:
            return "easy";
        case Difficulty::normal:
            return "normal";
        case Difficulty::hard:
            return "hard";
    }
    return "normal";
}

// Accepts "easy", "normal" or "hard" in any letter case, ignoring surrounding
// white space; anything else is no difficulty.
constexpr std::optional<Difficulty> difficulty_from_name(std::string_view text) {
    constexpr auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    const auto equals_folded = [](std::string_view a, std::string_view lower) {
        if (a.size() != lower.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != lower[i]) return false;
        }
        return true;
    };
    for (Difficulty difficulty : all_difficulties) {
        if (equals_folded(text, difficulty_name(difficulty))) return difficulty;
    }
    return std::nullopt;
}

}  // namespace velorin
