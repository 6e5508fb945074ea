// Reading `Tunings` and `Scales` entries.
#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <vector>

#include "document/text.hpp"
#include "io/propagate.hpp"
#include "song/model/tuning.hpp"
#include "song/track/format/codecs.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/format/values.hpp"

namespace velorin {

namespace {

using track::excerpt;
using track::Message;
using track::Words;

// More steps than this per period is no tuning anyone plays; the cap keeps a
// typo from allocating gigabytes.
constexpr std::uint64_t kMaxSteps = 65536;

// Narrows parse_ratio to finite values above zero: 3/2 gives 1.5, while 0, -1, inf and nan are
// refused, with `what` naming the value in the message.
[[nodiscard]] std::expected<float, Message> positive_ratio(std::string_view token,
                                                           std::string_view what) {
    auto ratio = track::parse_ratio(token);
    if (!ratio) return ratio;
    // The negated comparison also catches NaN, which compares false with everything; a plain `<=
    // 0` test would let it through.
    if (!(*ratio > 0.0f) || std::isinf(*ratio)) {
        return std::unexpected(
            fmt::format("{} must be a positive ratio, got '{}'", what, excerpt(token)));
    }
    return ratio;
}

// A tuning block being read. `equal` lines only remember their count (the
// steps are made once at the end), so no line costs more than its length.
struct TuningDraft {
    float period = 2.0f;
    std::optional<std::uint32_t> equal;
    std::vector<float> appended;  // ratios after the last `equal` line
};

[[nodiscard]] std::expected<void, Message> read_tuning_line(TuningDraft& tuning,
                                                            std::string_view line) {
    Words words(line);
    const std::string_view first = words.peek();
    if (first.empty()) return std::unexpected(Message("empty tuning line"));
    if (first == "period") {
        words.next();
        if (words.done()) return std::unexpected(Message("period needs a ratio"));
        VELORIN_TRY(period, positive_ratio(words.next(), "period"));
        if (!words.done())
            return std::unexpected(
                fmt::format("unexpected tuning token '{}'", excerpt(words.next())));
        // Stored only after the whole line has been checked; a later period line overwrites an
        // earlier one.
        tuning.period = *period;
        return {};
    }
    if (first == "equal") {
        words.next();
        if (words.done()) return std::unexpected(Message("equal needs a step count"));
        const std::string_view count = words.next();
        const auto n = track::parse_whole(count, kMaxSteps);
        if (!n) return std::unexpected(fmt::format("invalid step count '{}'", excerpt(count)));
        if (!words.done())
            return std::unexpected(
                fmt::format("unexpected tuning token '{}'", excerpt(words.next())));
        tuning.equal = static_cast<std::uint32_t>(*n);
        // An `equal` line discards the ratios listed before it, so the lines `3/2`, `equal 12`,
        // `2/1` leave the steps of equal 12 followed by 2.0.
        tuning.appended.clear();
        return {};
    }
    while (!words.done()) {
        // Tested per word and not per line, because a single line can list many ratios and the
        // vector keeps growing across lines.
        if (tuning.appended.size() >= kMaxSteps) {
            return std::unexpected(fmt::format("a tuning holds at most {} steps", kMaxSteps));
        }
        VELORIN_TRY(ratio, positive_ratio(words.next(), "a tuning step"));
        tuning.appended.push_back(*ratio);
    }
    return {};
}

}  // namespace

std::expected<Tuning, ParseError> SectionCodec<Tuning>::parse(const Lines& lines) {
    TuningDraft draft;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        // Blank lines must be skipped here, since read_tuning_line reports them as errors; they
        // still count in i, so the reported line numbers stay right.
        if (line.empty()) continue;
        if (auto ok = read_tuning_line(draft, line); !ok) {
            return std::unexpected(track::at_line(i + 1, ok.error()));
        }
    }
    Tuning tuning;
    tuning.period = draft.period;
    tuning.steps.clear();
    if (draft.equal) tuning.steps = Tuning::equal(*draft.equal).steps;
    tuning.steps.insert(tuning.steps.end(), draft.appended.begin(), draft.appended.end());
    // A draft that yields no steps falls back to the single step 1, which also keeps the front()
    // call below valid.
    if (tuning.steps.empty()) tuning.steps.push_back(1.0f);
    // Has to be a copy: the loop below overwrites the front element before it divides the others.
    const float first = tuning.steps.front();
    // Rescales the steps so that the first becomes 1: the ratios 2 3 4 turn into 1, 1.5 and 2,
    // while the period stays as written. A first step of 0 is left alone because it cannot be
    // divided by.
    if (first != 0.0f && first != 1.0f) {
        for (float& step : tuning.steps) step /= first;
    }
    return tuning;
}

// Slots from all lines are collected in the order written, duplicates included, and an entry
// without words gives an empty scale.
std::expected<Scale, ParseError> SectionCodec<Scale>::parse(const Lines& lines) {
    Scale scale;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Words words(trim(lines[i]));
        while (!words.done()) {
            const std::string_view token = words.next();
            // parse_whole accepts a leading '+', but a slot must be bare digits, so `+3` is turned
            // away before it gets there.
            const bool digits = !token.empty() && token.front() != '+';
            const auto slot = digits ? track::parse_whole(token, UINT32_MAX) : std::nullopt;
            if (!slot) {
                return std::unexpected(track::at_line(
                    i + 1,
                    fmt::format("'{}' is not a slot index: a scale selects whole slots of its "
                                "tuning's grid, written as counting numbers",
                                excerpt(token))));
            }
            scale.slots.push_back(static_cast<std::uint32_t>(*slot));
        }
    }
    return scale;
}

}  // namespace velorin
