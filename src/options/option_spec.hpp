#pragma once
// One declared option.
#include <optional>
#include <string>
#include <string_view>

#include "options/kind.hpp"

namespace velorin::cli {

// Where an option may come from: anywhere, the command line only, or a page
// address only.
enum class Scope { both, native_only, link_only };

// "both", "native-only", "link-only".
std::string_view scope_word(Scope scope);
std::optional<Scope> scope_from_word(std::string_view word);

// A valid option name: a lowercase ASCII letter, then lowercase letters,
// digits and single dashes, not ending in a dash.
bool is_valid_name(std::string_view name);

struct OptionSpec {
    OptionSpec(std::string name, Kind kind) : kind(std::move(kind)), name(std::move(name)) {}

    Kind kind;
    std::string name;  // used as --{name}
    std::string help;  // may hold several lines

    // Shown instead of the kind's placeholder. Replaces an earlier value.
    OptionSpec& value_name(std::string text) {
        value_name_ = std::move(text);
        return *this;
    }
    const std::optional<std::string>& value_name() const { return value_name_; }
    // Parsed with the kind when the table is built. Replaces an earlier value.
    OptionSpec& default_value(std::string text) {
        default_value_ = std::move(text);
        return *this;
    }
    const std::optional<std::string>& default_value() const { return default_value_; }

    // For a list of choices: when this other option is given, every choice is
    // the value.
    std::optional<std::string> default_unless_given;
    std::optional<char32_t> short_letter;  // used as -x
    bool repeatable = false;
    bool destructive = false;
    bool cheat = false;
    bool allow_empty = false;
    Scope scope = Scope::both;

    // Chainable setters for the plain fields, for compact tables.
    OptionSpec& help_text(std::string text) {
        help = std::move(text);
        return *this;
    }
    OptionSpec& in_scope(Scope s) {
        scope = s;
        return *this;
    }
    OptionSpec& short_form(char32_t letter) {
        short_letter = letter;
        return *this;
    }
    OptionSpec& unless_given(std::string other) {
        default_unless_given = std::move(other);
        return *this;
    }
    OptionSpec& set_repeatable(bool on = true) {
        repeatable = on;
        return *this;
    }
    OptionSpec& set_destructive(bool on = true) {
        destructive = on;
        return *this;
    }
    OptionSpec& set_cheat(bool on = true) {
        cheat = on;
        return *this;
    }
    OptionSpec& set_allow_empty(bool on = true) {
        allow_empty = on;
        return *this;
    }

    // The value name when set and non-empty, else the kind's placeholder
    // (empty for flags).
    std::string value_label() const;

    bool operator==(const OptionSpec&) const = default;

  private:
    std::optional<std::string> value_name_;
    std::optional<std::string> default_value_;
};

}  // namespace velorin::cli
