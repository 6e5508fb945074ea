// Reading one `## name` block of the `Samples` section.
#include <fmt/format.h>

#include <cmath>

#include "document/text.hpp"
#include "io/propagate.hpp"
#include "song/model/sample.hpp"
#include "song/track/format/codecs.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/format/values.hpp"

namespace velorin {

namespace {

using track::Message;
using track::Words;

template <class T>
using Result = std::expected<T, Message>;

// Succeeds when only blank text is left; otherwise the error quotes the first extra word.
Result<void> nothing_after(std::string_view rest, std::string_view key) {
    Words words(rest);
    if (words.done()) return {};
    return std::unexpected(
        fmt::format("unexpected token '{}' after {}", track::excerpt(words.next()), key));
}

// Carries a range for both trim and loop; an empty `end` means that the text after the dots was
// left out.
struct Span {
    float start = 0.0f;
    std::optional<float> end;
};

// "<start>..[<end>]" in seconds, with the messages of `key` (trim or loop).
Result<Span> read_span(std::string_view value, std::string_view key, bool end_required) {
    // The range has to be a single word: "1 .. 2" yields the token "1", which holds no dots and is
    // refused.
    Words words(value);
    const std::string_view token = words.next();
    const std::string form = end_required ? "<start>..<end>" : "<start>..[<end>]";
    if (token.empty()) return std::unexpected(fmt::format("{} needs '{}' in seconds", key, form));
    // Splits at the first pair of dots, so decimal points do no harm: "0.5..2.25" splits at
    // position 3 into "0.5" and "2.25".
    const auto dots = token.find("..");
    if (dots == std::string_view::npos)
        return std::unexpected(fmt::format("{} must be '{}'", key, form));
    Span span;
    VELORIN_TRY(start, track::parse_number(token.substr(0, dots), fmt::format("{} start", key)));
    span.start = *start;
    const std::string_view end_token = token.substr(dots + 2);
    if (!end_token.empty()) {
        VELORIN_TRY(end, track::parse_number(end_token, fmt::format("{} end", key)));
        span.end = *end;
    } else if (end_required) {
        return std::unexpected(fmt::format("{} must be '{}'", key, form));
    }
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // refused together with negative values.
    if (!(span.start >= 0.0f) || std::isinf(span.start)) {
        return std::unexpected(fmt::format("{} start must not be negative", key));
    }
    // Equal ends fail too, so a range that has an end is never empty.
    if (span.end && !(*span.end > span.start)) {
        return std::unexpected(fmt::format("{} must end after it starts", key));
    }
    if (auto ok = nothing_after(words.rest(), key); !ok) return std::unexpected(ok.error());
    return span;
}

// Applies one parameter line to `sample`. The line must not be empty, since its first character is
// read at once; `parse` skips blank lines for this reason. A parameter given twice keeps the later
// value.
Result<void> read_line(Sample& sample, bool& has_file, std::string_view line) {
    // The marker is optional: "@trim 1..3" and "trim 1..3" read the same.
    if (line.front() == '@') line.remove_prefix(1);
    Words words(line);
    const std::string_view key = words.next();
    const std::string_view value = words.rest();
    if (key == "file") {
        const auto quoted = track::parse_quoted(value);
        if (!quoted || quoted->text.empty()) {
            return std::unexpected(Message("file needs a quoted path: @file \"pad.wav\""));
        }
        if (auto ok = nothing_after(quoted->rest, key); !ok) return ok;
        sample.file = std::string(quoted->text);
        // Tells `parse` that the one required parameter was seen.
        has_file = true;
        return {};
    }
    if (key == "trim") {
        VELORIN_TRY(span, read_span(value, key, false));
        sample.trim = SampleTrim{span->start, span->end};
        return {};
    }
    if (key == "loop") {
        VELORIN_TRY(span, read_span(value, key, true));
        // Reading `*span->end` is valid only because `read_span` was called with `end_required`
        // set, which turns "1.." into an error.
        sample.loop = SampleLoop{span->start, *span->end};
        return {};
    }
    if (key == "stretch") {
        const std::string_view token = words.next();
        auto stretch = track::parse_number(token, "stretch");
        // One message covers a malformed number, zero, a negative factor, NaN and infinity.
        if (!stretch || !(*stretch > 0.0f) || std::isinf(*stretch)) {
            return std::unexpected(Message("stretch must be a positive factor"));
        }
        if (auto ok = nothing_after(words.rest(), key); !ok) return ok;
        sample.stretch = *stretch;
        return {};
    }
    if (key == "reverse") {
        if (auto ok = nothing_after(value, key); !ok) return ok;
        sample.reverse = true;
        return {};
    }
    if (key == "gain") {
        VELORIN_TRY(gain, track::parse_number(words.next(), "gain"));
        if (auto ok = nothing_after(words.rest(), key); !ok) return ok;
        sample.gain = *gain;
        return {};
    }
    if (key == "fade") {
        VELORIN_TRY(in, track::parse_number(words.next(), "fade in"));
        VELORIN_TRY(out, track::parse_number(words.next(), "fade out"));
        // Zero is allowed for either length; NaN and infinity are not.
        if (!(*in >= 0.0f) || !(*out >= 0.0f) || std::isinf(*in) || std::isinf(*out)) {
            return std::unexpected(Message("fade lengths must not be negative"));
        }
        if (auto ok = nothing_after(words.rest(), key); !ok) return ok;
        sample.fade_in = *in;
        sample.fade_out = *out;
        return {};
    }
    return std::unexpected(fmt::format("unknown sample parameter '{}'", track::excerpt(key)));
}

}  // namespace

// Feeds the trimmed lines one by one to `read_line` and stops at the first failure, adding the
// line number to its message.
std::expected<Sample, ParseError> SectionCodec<Sample>::parse(const Lines& lines) {
    Sample sample;
    bool has_file = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = velorin::trim(lines[i]);
        if (line.empty()) continue;
        if (auto ok = read_line(sample, has_file, line); !ok) {
            // Blank lines are skipped but still counted, so the number matches the position in the
            // block, starting at 1.
            return std::unexpected(track::at_line(i + 1, ok.error()));
        }
    }
    // No single line is at fault here, so the error points to the first; an empty block ends here
    // as well.
    if (!has_file) return std::unexpected(track::at_line(1, "a sample needs 'file \"<path>\"'"));
    return sample;
}

}  // namespace velorin
