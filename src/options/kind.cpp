/*
 * Defines which texts each kind of option value accepts and how that rule is worded for people.
 * The factories only store what they are given; validate then checks that the kind makes sense,
 * and parse turns a text into a Value. constraint, expectation and placeholder describe the same
 * stored limits for help and errors. These methods switch on the tag, so a field counts only under
 * the tag it belongs to, and a list hands most of the work to its inner kind.
 */
#include "options/kind.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "options/numbers.hpp"

namespace velorin::cli {

Kind Kind::flag() {
    return Kind(KindTag::flag);
}
Kind Kind::text() {
    return Kind(KindTag::text);
}
Kind Kind::size() {
    return Kind(KindTag::size);
}
Kind Kind::path() {
    return Kind(KindTag::path);
}

Kind Kind::integer(std::int64_t min, std::int64_t max) {
    Kind k(KindTag::integer);
    k.imin_ = min;
    k.imax_ = max;
    return k;
}

// Infinite ends become the finite extremes because range_text recognises an open end by comparing
// with those. number(0, infinity) is thus described as "from 0". A NaN end passes through
// unchanged and is refused by validate.
Kind Kind::number(double min, double max) {
    Kind k(KindTag::number);
    k.nmin_ = std::isinf(min) ? (min < 0 ? number_lowest : number_highest) : min;
    k.nmax_ = std::isinf(max) ? (max < 0 ? number_lowest : number_highest) : max;
    return k;
}

Kind Kind::choice(std::vector<std::string> choices) {
    Kind k(KindTag::choice);
    k.choices_ = std::move(choices);
    return k;
}

// Copies of a list kind share one inner kind. That works because it is const, so no copy can
// change it for the others.
Kind Kind::list(Kind inner) {
    Kind k(KindTag::list);
    k.inner_ = std::make_shared<const Kind>(std::move(inner));
    return k;
}

// Compares just the fields that belong to the tag. Lists compare the inner kinds themselves, not
// the pointers, so two lists built separately can be equal.
bool Kind::operator==(const Kind& o) const {
    if (tag_ != o.tag_) return false;
    switch (tag_) {
        case KindTag::integer:
            return imin_ == o.imin_ && imax_ == o.imax_;
        case KindTag::number:
            return nmin_ == o.nmin_ && nmax_ == o.nmax_;
        case KindTag::choice:
            return choices_ == o.choices_;
        case KindTag::list:
            return *inner_ == *o.inner_;
        default:
            return true;
    }
}

// Fixed notation can be long: the largest double has 309 digits before the point, and the smallest
// ones need about 327 characters with the sign. The buffer holds either, so the conversion does
// not run out of room.
std::string plain_number(double value) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

namespace {

bool all_digits(std::string_view t) {
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Lowers ASCII letters by hand, so the result does not depend on the locale: "YES" becomes "yes"
// and gives true. An unknown word gives nothing, which is not the same as false.
std::optional<bool> parse_flag(std::string_view t) {
    std::string lower(t);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "1" || lower == "yes" || lower == "on" || lower == "true") return true;
    if (lower == "0" || lower == "no" || lower == "off" || lower == "false") return false;
    return std::nullopt;
}

// One leading "+" is removed here because from_chars does not accept it. Zero and numbers above
// 4294967295 are refused, and so is "++5", since the second "+" is not a digit.
std::optional<std::uint32_t> parse_dimension(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (!all_digits(t)) return std::nullopt;
    std::uint32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v == 0) return std::nullopt;
    return v;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

// An end equal to the type's extreme counts as open and is not mentioned. 1 and 60 give "from 1 to
// 60", 1 with an open top gives "from 1", and two open ends give an empty string, which the
// callers test for.
template <class T>
std::string range_text(T min, T max, T lowest, T highest) {
    auto show = [](T v) {
        if constexpr (std::is_same_v<T, double>)
            return plain_number(v);
        else
            return std::to_string(v);
    };
    bool low = min != lowest;
    bool high = max != highest;
    if (low && high) return fmt::format("from {} to {}", show(min), show(max));
    if (low) return fmt::format("from {}", show(min));
    if (high) return fmt::format("up to {}", show(max));
    return {};
}

}  // namespace

std::optional<Value> Kind::parse(std::string_view text) const {
    // This holds for list items too, so "a,,b" fails on its middle item. Callers that permit an
    // empty value must deal with it before they call parse.
    if (text.empty()) return std::nullopt;
    switch (tag_) {
        case KindTag::flag:
            if (auto b = parse_flag(text)) return Value(*b);
            return std::nullopt;
        case KindTag::text:
            return Value(std::string(text));
        case KindTag::path:
            return Value(std::filesystem::path(std::string(text)));
        case KindTag::integer: {
            auto v = parse_integer_text(text);
            if (!v || *v < imin_ || *v > imax_) return std::nullopt;
            return Value(*v);
        }
        case KindTag::number: {
            auto v = parse_number_text(text);
            if (!v || *v < nmin_ || *v > nmax_) return std::nullopt;
            return Value(*v);
        }
        case KindTag::choice:
            // The match is exact, including upper and lower case.
            if (std::find(choices_.begin(), choices_.end(), text) == choices_.end())
                return std::nullopt;
            return Value(std::string(text));
        case KindTag::size: {
            // "1280x720" splits at index 4 into "1280" and "720". A second "x" stays in the height
            // part, which then fails the digit check.
            auto x = text.find_first_of("xX");
            if (x == std::string_view::npos) return std::nullopt;
            auto w = parse_dimension(text.substr(0, x));
            auto h = parse_dimension(text.substr(x + 1));
            if (!w || !h) return std::nullopt;
            return Value(Size{*w, *h});
        }
        case KindTag::list: {
            ValueList items;
            // "all" stands for every choice in declared order, but only as the whole text. In
            // "a,all" it is looked up like any other item and fails, because validate refuses a
            // choice of that name.
            if (inner_->tag_ == KindTag::choice && text == "all") {
                for (const auto& c : inner_->choices_) items.emplace_back(c);
                return Value(std::move(items));
            }
            // For "a,b" the first comma is at 1, so the item is "a" and start becomes 2; no
            // further comma is found and the rest, "b", is the last item. A trailing comma leaves
            // an empty last item, which fails. One bad item rejects the whole list, while
            // duplicates are kept.
            std::size_t start = 0;
            while (true) {
                std::size_t comma = text.find(',', start);
                std::string_view item =
                    text.substr(start, comma == std::string_view::npos ? comma : comma - start);
                auto v = inner_->parse(item);
                if (!v) return std::nullopt;
                items.push_back(std::move(*v));
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            return Value(std::move(items));
        }
    }
    return std::nullopt;
}

std::expected<void, DeclarationError> Kind::validate(std::string_view name) const {
    switch (tag_) {
        case KindTag::choice: {
            std::set<std::string_view> seen;
            if (choices_.empty()) return std::unexpected(DeclarationError::bad_choices(name));
            for (const auto& c : choices_)
                if (c.empty() || !seen.insert(c).second)
                    return std::unexpected(DeclarationError::bad_choices(name));
            return {};
        }
        case KindTag::integer:
            if (imin_ > imax_) return std::unexpected(DeclarationError::empty_range(name));
            return {};
        case KindTag::number:
            // Written as a negation so that a NaN end is refused as well; nmin_ > nmax_ would be
            // false for NaN and let it through.
            if (!(nmin_ <= nmax_)) return std::unexpected(DeclarationError::empty_range(name));
            return {};
        case KindTag::list:
            // Items are split at every comma, so an inner list could not be told apart from the
            // outer one.
            if (inner_->tag_ == KindTag::flag || inner_->tag_ == KindTag::list)
                return std::unexpected(DeclarationError::bad_list(name));
            // "all" is reserved in a list of choices, where parse expands it to the full
            // selection. A plain choice may still use it.
            if (inner_->tag_ == KindTag::choice &&
                std::find(inner_->choices_.begin(), inner_->choices_.end(), "all") !=
                    inner_->choices_.end())
                return std::unexpected(DeclarationError::bad_choices(name));
            return inner_->validate(name);
        default:
            return {};
    }
}

// A list of integers from 1 to 9 gives "comma-separated, from 1 to 9"; one whose items have no
// limit gives just "comma-separated". help_lines skips the note when the result is empty.
std::string Kind::constraint() const {
    switch (tag_) {
        case KindTag::integer:
            return range_text(imin_, imax_, integer_lowest, integer_highest);
        case KindTag::number:
            return range_text(nmin_, nmax_, number_lowest, number_highest);
        case KindTag::choice:
            return "one of: " + joined(choices_, " | ");
        case KindTag::list: {
            if (inner_->tag_ == KindTag::choice)
                return fmt::format("comma-separated selection of: {} (or all)",
                                   joined(inner_->choices_, " | "));
            std::string inner = inner_->constraint();
            if (inner.empty()) return "comma-separated";
            return "comma-separated, " + inner;
        }
        default:
            return {};
    }
}

// Unlike constraint, this has words for each kind even without limits, because it completes the
// message about a bad value.
std::string Kind::expectation() const {
    switch (tag_) {
        case KindTag::flag:
            return "true or false (also 1/0, yes/no, on/off)";
        case KindTag::text:
            return "non-empty text";
        case KindTag::integer: {
            std::string range = range_text(imin_, imax_, integer_lowest, integer_highest);
            return range.empty() ? "an integer" : "an integer " + range;
        }
        case KindTag::number: {
            std::string range = range_text(nmin_, nmax_, number_lowest, number_highest);
            return range.empty() ? "a number" : "a number " + range;
        }
        case KindTag::choice:
            return "one of " + joined(choices_, " | ");
        case KindTag::size:
            return "a size like 1280x720";
        case KindTag::path:
            return "a path";
        case KindTag::list:
            if (inner_->tag_ == KindTag::choice)
                return fmt::format("a comma-separated selection of {} (or all)",
                                   joined(inner_->choices_, " | "));
            return "a comma-separated list, each item " + inner_->expectation();
    }
    return {};
}

std::string Kind::placeholder() const {
    switch (tag_) {
        case KindTag::flag:
            return {};
        case KindTag::text:
            return "TEXT";
        case KindTag::integer:
            return "N";
        case KindTag::number:
            return "NUMBER";
        case KindTag::choice:
            return "CHOICE";
        case KindTag::size:
            return "WxH";
        case KindTag::path:
            return "PATH";
        case KindTag::list: {
            std::string p = inner_->placeholder();
            // An inner "N" gives "N,N,…". The escape is a single character but several bytes in
            // UTF-8.
            return p + "," + p + ",\u2026";
        }
    }
    return {};
}

}  // namespace velorin::cli
