#include "character/layout.hpp"

#include <algorithm>

#include "character/config_file.hpp"
#include "document/config_values.hpp"
#include "document/text.hpp"
#include "io/propagate.hpp"

namespace velorin {

namespace {

// A note is this much of the fall long, before perspective.
constexpr float note_length = 0.045f;
// Notes further down than this (late misses) stay where it puts them.
constexpr float max_fall = 1.3f;
// Each note leaves this fraction of its lane free on either side.
constexpr float lane_margin = 0.08f;
// Below this width ratio the track counts as parallel and notes move linearly.
constexpr float parallel_ratio = 1.0001f;
// A corner or the strike line may lie somewhat off the stage, never far off
// it (nor at infinity): fractions of the stage in each direction.
constexpr ValueRange coordinate_range{-1.0f, 2.0f};

float edge_at(Point top, Point bottom, float v) {
    if (bottom.y == top.y) return top.x;
    return top.x + (bottom.x - top.x) * (v - top.y) / (bottom.y - top.y);
}

}  // namespace

Layout Layout::defaults() {
    return Layout{};
}

std::expected<Layout, CharacterError> Layout::load(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / layout_file_name;
    const std::expected<std::string, CharacterError> text = character_files::read_text(path);
    if (!text) {
        if (character_files::too_large(path))
            return std::unexpected(CharacterError{path.string() + ": " + text.error().display()});
        return defaults();
    }
    return parse(*text);
}

std::expected<Layout, CharacterError> Layout::parse(std::string_view text) {
    VELORIN_TRY(pairs, parse_pairs(text));

    Layout layout = defaults();
    if (const auto found = pairs->find("Background:image"); found != pairs->end())
        layout.hall = std::string(trim(found->second));
    if (const auto found = pairs->find("Portrait:image"); found != pairs->end())
        layout.portrait = std::string(trim(found->second));

    struct Coordinate {
        std::string_view key;
        float* field;
    };
    const Coordinate coordinates[] = {
        {"Track:top_left_x", &layout.top_left.x},
        {"Track:top_left_y", &layout.top_left.y},
        {"Track:top_right_x", &layout.top_right.x},
        {"Track:top_right_y", &layout.top_right.y},
        {"Track:bottom_left_x", &layout.bottom_left.x},
        {"Track:bottom_left_y", &layout.bottom_left.y},
        {"Track:bottom_right_x", &layout.bottom_right.x},
        {"Track:bottom_right_y", &layout.bottom_right.y},
        {"Track:Strike:y", &layout.strike_y},
    };
    for (const Coordinate& coordinate : coordinates) {
        if (!pairs->contains(coordinate.key)) continue;
        std::expected<float, config::Error> value =
            number_in(*pairs, coordinate.key, coordinate_range);
        if (!value)
            return std::unexpected(character_files::at_line(text, coordinate.key, value.error()));
        *coordinate.field = *value;
    }

    if (std::expected<void, CharacterError> valid = layout.check(); !valid)
        return std::unexpected(std::move(valid.error()));
    return layout;
}

std::expected<void, CharacterError> Layout::check() const {
    if (top_left.y >= bottom_left.y)
        return std::unexpected(CharacterError{std::string(track_bottom_message)});
    if (top_left.x >= top_right.x || bottom_left.x >= bottom_right.x)
        return std::unexpected(CharacterError{std::string(track_edges_message)});
    if (top_left.y >= strike_y)
        return std::unexpected(CharacterError{std::string(strike_line_message)});
    return {};
}

float Layout::left_at(float v) const {
    return edge_at(top_left, bottom_left, v);
}

float Layout::right_at(float v) const {
    return edge_at(top_right, bottom_right, v);
}

Quad Layout::track_quad() const {
    const float far = top_left.y;
    return {Point{left_at(far), far}, Point{right_at(far), far},
            Point{right_at(strike_y), strike_y}, Point{left_at(strike_y), strike_y}};
}

namespace {

// How much wider the track is at the strike line than at its top corners;
// never below 1.
float width_ratio(const Layout& layout) {
    const float k = (layout.right_at(layout.strike_y) - layout.left_at(layout.strike_y)) /
                    (layout.top_right.x - layout.top_left.x);
    return k < 1.0f ? 1.0f : k;
}

// A note moving at constant speed towards the viewer covers equal distances
// in 1 / depth, and depth shrinks from k (far line) to 1 (strike line).
float perspective(float k, float f) {
    if (!(k > parallel_ratio)) return f;
    return (1.0f / (f * (1.0f - k) + k) - 1.0f / k) / (1.0f - 1.0f / k);
}

}  // namespace

float Layout::fall_fraction(float f) const {
    return perspective(width_ratio(*this), f);
}

Quad Layout::note_quad(int lane, float f) const {
    const float k = width_ratio(*this);
    const auto height = [&](float fall) {
        const float shown = std::max(perspective(k, std::min(fall, max_fall)), 0.0f);
        return top_left.y + (strike_y - top_left.y) * shown;
    };
    const float front = height(f);
    const float back = height(f - note_length);
    const float lane_f = static_cast<float>(lane);
    const auto span = [&](float v) {
        const float l = left_at(v);
        const float r = right_at(v);
        return std::pair{l + (r - l) * (lane_f + lane_margin) / 4.0f,
                         l + (r - l) * (lane_f + 1.0f - lane_margin) / 4.0f};
    };
    const auto [back_left, back_right] = span(back);
    const auto [front_left, front_right] = span(front);
    return {Point{back_left, back}, Point{back_right, back}, Point{front_right, front},
            Point{front_left, front}};
}

}  // namespace velorin
