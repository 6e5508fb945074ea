#pragma once
// Judgements of single notes and the rank of a whole run.
#include <cstdint>
#include <optional>
#include <string_view>

namespace velorin {

enum class Grade : std::uint8_t { Perfect = 0, Great = 1, Good = 2, Miss = 3 };

enum class Rank : std::uint8_t { D = 0, C = 1, B = 2, A = 3, S = 4 };

// One judgement event: the lane (0..3), the time of the judged note, its grade
// and, for a press, how far off the note it came (seconds, late positive).
struct Judged {
    std::uint32_t lane = 0;
    float time = 0;
    Grade grade = Grade::Miss;
    std::optional<float> error = std::nullopt;

    // The same judgement of the same note; the error is a measurement, which
    // tests compare within a tolerance of their own.
    friend bool operator==(const Judged& a, const Judged& b) {
        return a.lane == b.lane && a.time == b.time && a.grade == b.grade;
    }
};

constexpr std::string_view rank_name(Rank rank) {
    switch (rank) {
        case Rank::D:
            return "D";
        case Rank::C:
            return "C";
        case Rank::B:
            return "B";
        case Rank::A:
            return "A";
        case Rank::S:
            return "S";
    }
    return "D";
}

// The worse of two grades (Miss is the worst).
constexpr Grade worse(Grade a, Grade b) {
    return a > b ? a : b;
}

}  // namespace velorin
