#pragma once
// How a judgement reads on screen: its word and colour, shared by the lanes
// popup and the piano popup.
#include <string_view>

#include "character/color.hpp"
#include "game/judge/grade.hpp"

namespace velorin::ui {

constexpr std::string_view grade_word(Grade grade) {
    switch (grade) {
        case Grade::Perfect:
            return "PERFECT";
        case Grade::Great:
            return "GREAT";
        case Grade::Good:
            return "GOOD";
        case Grade::Miss:
            return "MISS";
    }
    return "MISS";
}

constexpr Color grade_colour(Grade grade) {
    switch (grade) {
        case Grade::Perfect:
            return {1.0f, 0.93f, 0.62f, 1.0f};
        case Grade::Great:
            return {0.66f, 0.90f, 1.0f, 1.0f};
        case Grade::Good:
            return {0.78f, 0.70f, 1.0f, 1.0f};
        case Grade::Miss:
            return {1.0f, 0.45f, 0.50f, 1.0f};
    }
    return {1.0f, 0.45f, 0.50f, 1.0f};
}

}  // namespace velorin::ui
