#pragma once
// The optional declaration of free arguments (file names after the options).
#include <optional>
#include <string>

namespace velorin::cli {

struct PositionalSpec {
    PositionalSpec() = default;
    PositionalSpec(std::string name) : name(std::move(name)) {}

    std::string name;
    std::string help;
    std::optional<std::string> value_name;
    bool repeatable = false;
    bool fetched = false;  // the argument names something a link would fetch

    // The value name when set, else the name in upper case ("FILE").
    std::string display_name() const;
    // "[FILE]" or "[FILE]..." as shown in usage and help.
    std::string usage() const;

    bool operator==(const PositionalSpec&) const = default;
};

}  // namespace velorin::cli
