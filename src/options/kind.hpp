#pragma once
// What values an option takes (Kind) and a parsed value (Value).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "options/errors.hpp"

namespace velorin::cli {

// A picture size such as 1280x720.
struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};

class Value;
using ValueList = std::vector<Value>;

// One parsed value: a flag (bool), text or choice (std::string), integer
// (int64), number (double), size, path, or list of values.
class Value {
  public:
    using Data = std::variant<bool, std::string, std::int64_t, double, Size, std::filesystem::path,
                              ValueList>;

    Value() = default;
    Value(Data data) : data_(std::move(data)) {}

    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data_);
    }
    const Data& data() const { return data_; }

    bool operator==(const Value& other) const { return data_ == other.data_; }

  private:
    Data data_ = false;
};

enum class KindTag { flag, text, integer, number, choice, size, path, list };

class Kind {
  public:
    static constexpr std::int64_t integer_lowest = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t integer_highest = std::numeric_limits<std::int64_t>::max();
    static constexpr double number_lowest = -std::numeric_limits<double>::max();
    static constexpr double number_highest = std::numeric_limits<double>::max();

    static Kind flag();
    static Kind text();
    // Inclusive range; the type's extremes mean an open end.
    static Kind integer(std::int64_t min = integer_lowest, std::int64_t max = integer_highest);
    // Inclusive range; infinite ends are clamped to the largest finite value.
    static Kind number(double min = number_lowest, double max = number_highest);
    static Kind choice(std::vector<std::string> choices);
    static Kind size();
    static Kind path();
    static Kind list(Kind inner);

    KindTag tag() const { return tag_; }
    bool is_flag() const { return tag_ == KindTag::flag; }
    bool is_list_of_choices() const {
        return tag_ == KindTag::list && inner_->tag_ == KindTag::choice;
    }
    std::int64_t integer_min() const { return imin_; }
    std::int64_t integer_max() const { return imax_; }
    double number_min() const { return nmin_; }
    double number_max() const { return nmax_; }
    const std::vector<std::string>& choices() const { return choices_; }
    // The item kind of a list, null for other kinds.
    const Kind* inner() const { return inner_.get(); }

    // The value of a text, or nothing when the text is not valid for the kind.
    // An empty text is never valid.
    std::optional<Value> parse(std::string_view text) const;
    // Checks the kind itself; option_name goes into the message.
    [[nodiscard]] std::expected<void, DeclarationError> validate(
        std::string_view option_name) const;
    // Shown in help ("from 1 to 60", "one of: a | b"); empty when none.
    std::string constraint() const;
    // Shown in "bad value" ("an integer from 1 to 60").
    std::string expectation() const;
    // Value label when an option has no value name ("N", "TEXT"); empty for flags.
    std::string placeholder() const;

    bool operator==(const Kind& other) const;

  private:
    explicit Kind(KindTag tag) : tag_(tag) {}

    KindTag tag_;
    std::int64_t imin_ = integer_lowest;
    std::int64_t imax_ = integer_highest;
    double nmin_ = number_lowest;
    double nmax_ = number_highest;
    std::vector<std::string> choices_;
    std::shared_ptr<const Kind> inner_;
};

// Shortest plain decimal text of a double that reads back to the same value,
// never with an exponent ("0.1", "600").
std::string plain_number(double value);

}  // namespace velorin::cli
