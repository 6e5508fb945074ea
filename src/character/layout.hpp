#pragma once
// Where the four-lane track lies on a character's hall picture, read from the
// character's layout.cfg, and the perspective rule that places falling notes
// on it. Coordinates are fractions of the stage rectangle: x across, y down.
#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "character/character_error.hpp"

namespace velorin {

struct Point {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Point&) const = default;
};

// Four corners of a quad, in the order the function that returns it names.
using Quad = std::array<Point, 4>;

struct Layout {
    std::string hall = "hall.png";
    std::string portrait = "portrait.png";
    // The track is the trapezoid between the left edge (top_left to
    // bottom_left) and the right edge (top_right to bottom_right); notes enter
    // at the height of top_left and are struck at strike_y.
    Point top_left{0.621f, 0.031f};
    Point top_right{0.86f, 0.031f};
    Point bottom_left{0.52f, 0.37f};
    Point bottom_right{0.94f, 0.37f};
    float strike_y = 0.37f;

    bool operator==(const Layout&) const = default;

    // The built-in layout (the same as a default-constructed one).
    static Layout defaults();

    // Reads "layout.cfg" in the folder. A file that cannot be read or is not
    // UTF-8 gives the defaults silently, one over its size limit an error
    // naming it; otherwise the result of `parse`.
    [[nodiscard]] static std::expected<Layout, CharacterError> load(
        const std::filesystem::path& folder);

    // Starts from the defaults and takes "Background:image", "Portrait:image",
    // "Track:{corner}_{x|y}" and "Track:Strike:y"; unknown keys are ignored.
    // Fails with the line reader's error, a number that is not one or lies
    // outside -1..2 (led by "line {n}: "), or a broken rule.
    [[nodiscard]] static std::expected<Layout, CharacterError> parse(std::string_view text);

    // The validity rules, first broken one wins: the track bottom below its
    // top, the right edge right of the left one, the strike line below the
    // top. Only the left edge's heights take part.
    [[nodiscard]] std::expected<void, CharacterError> check() const;

    // The playing field: where the edges cross the entry line (the height of
    // top_left) and the strike line; far-left, far-right, near-right, near-left.
    Quad track_quad() const;

    // Maps a linear fall fraction (0 at the entry line, 1 on the strike line)
    // to the fraction of the on-screen distance, slow far away and fast near
    // the strike line; unclamped.
    float fall_fraction(float f) const;

    // The quad of a note of lane 0..3 at linear fall fraction f: back-left,
    // back-right, front-right, front-left. Past 1.3 it stays where 1.3 puts it;
    // its back edge never rises above the entry line.
    Quad note_quad(int lane, float f) const;

    // The u of the left and right edges at height v, the edges extended past
    // their corners.
    float left_at(float v) const;
    float right_at(float v) const;
};

inline constexpr std::string_view layout_file_name = "layout.cfg";

inline constexpr std::string_view track_bottom_message = "track bottom must lie below its top";
inline constexpr std::string_view track_edges_message =
    "track right edge must lie right of its left edge";
inline constexpr std::string_view strike_line_message =
    "strike line must lie below the top of the track";

}  // namespace velorin
