#pragma once
// The result of parsing: the values given for each option, with typed
// look-ups that fall back to the declared defaults.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/kind.hpp"
#include "options/table.hpp"

namespace velorin::cli {

class Values {
  public:
    explicit Values(std::shared_ptr<const OptionTable> table) : table_(std::move(table)) {}

    // The resolved value: the last given one; else, for a list of choices with
    // default_unless_given whose other option was given (or is pending), every
    // choice in declared order; else the parsed default; else nothing.
    std::optional<Value> value(std::string_view name) const;

    // Typed look-ups; a value of another kind yields nothing.
    std::optional<std::string> text(std::string_view name) const;  // text or choice
    std::optional<std::filesystem::path> path(std::string_view name) const;
    std::optional<std::int64_t> integer(std::string_view name) const;
    std::optional<float> number(std::string_view name) const;  // narrowed from 64 bits
    std::optional<double> number64(std::string_view name) const;
    std::optional<Size> size(std::string_view name) const;
    std::optional<ValueList> list(std::string_view name) const;
    // The items of a list of text or choices.
    std::optional<std::vector<std::string>> texts(std::string_view name) const;
    // True only when the value is a flag value of true.
    bool flag(std::string_view name) const;

    // get<std::string>, get<std::filesystem::path>, get<std::int64_t>,
    // get<float>, get<double>, get<Size>, get<ValueList>.
    template <class T>
    std::optional<T> get(std::string_view name) const;

    // Every value given for the option, in the order given (no defaults).
    std::span<const Value> given(std::string_view name) const;
    bool was_given(std::string_view name) const;
    // Values of destructive options from a page address, awaiting confirmation.
    std::span<const Value> pending(std::string_view name) const;
    bool has_pending() const { return !pending_.empty(); }
    // Moves every pending value to the given values (the user confirmed).
    void confirm_pending();

    // Free arguments, in order (only with a positional declaration).
    const std::vector<std::string>& positionals() const { return positionals_; }
    // --help or -h was seen.
    bool help_requested() const { return help_requested_; }

    const OptionTable& table() const { return *table_; }

  private:
    friend class Parser;

    std::shared_ptr<const OptionTable> table_;
    std::map<std::string, ValueList, std::less<>> given_;
    std::map<std::string, ValueList, std::less<>> pending_;
    std::vector<std::string> positionals_;
    bool help_requested_ = false;
};

template <>
inline std::optional<std::string> Values::get(std::string_view n) const {
    return text(n);
}
template <>
inline std::optional<std::filesystem::path> Values::get(std::string_view n) const {
    return path(n);
}
template <>
inline std::optional<std::int64_t> Values::get(std::string_view n) const {
    return integer(n);
}
template <>
inline std::optional<float> Values::get(std::string_view n) const {
    return number(n);
}
template <>
inline std::optional<double> Values::get(std::string_view n) const {
    return number64(n);
}
template <>
inline std::optional<Size> Values::get(std::string_view n) const {
    return size(n);
}
template <>
inline std::optional<ValueList> Values::get(std::string_view n) const {
    return list(n);
}

}  // namespace velorin::cli
