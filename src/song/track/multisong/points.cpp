/*
 * Turns the text of one wave point into a checked WavePoint and back. Both directions treat ease
 * as the unwritten default, so a point without a curve word comes out again without one.
 */
#include "song/track/multisong/points.hpp"

#include "document/text.hpp"
#include "io/propagate.hpp"
#include "song/track/multisong/values.hpp"
#include "song/track/serialize/number.hpp"

namespace velorin::multisong {

[[nodiscard]] std::expected<WavePoint, std::string> point(std::string_view text) {
    const auto words = split_words(text);
    if (words.size() < 2 || words.size() > 3) {
        return std::unexpected(std::string("wave vertex needs '<x> <y>' plus an optional curve"));
    }
    VELORIN_TRY(x, finite(words[0], "wave x"));
    VELORIN_TRY(y, finite(words[1], "wave y"));
    // Negating the range test makes a NaN fail as well, since its comparisons are false; 0 and 1
    // themselves pass.
    if (!(*x >= 0.0f && *x <= 1.0f))
        return std::unexpected(std::string("wave x must be within 0..=1"));
    WavePoint result{*x, *y, kEase};
    if (words.size() == 3) {
        VELORIN_TRY(shape, curve(words[2]));
        result.curve = *shape;
    }
    return result;
}

std::string point_text(const WavePoint& point) {
    std::string out = trim_float(point.x) + " " + trim_float(point.y);
    if (point.curve != kEase) {
        out += " ";
        out += curve_name(point.curve);
    }
    return out;
}

}  // namespace velorin::multisong
