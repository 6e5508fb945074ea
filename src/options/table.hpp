#pragma once
// The immutable contents of a built option table, shared by Options and the
// Values parsed with it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "options/kind.hpp"
#include "options/option_spec.hpp"
#include "options/positional.hpp"

namespace velorin::cli {

struct OptionTable {
    std::string program;
    std::string about;
    std::vector<OptionSpec> specs;  // declaration order
    std::optional<PositionalSpec> positional;
    std::map<std::string, Value, std::less<>> defaults;  // parsed defaults by option name
    bool ignore_unknown_in_links = false;

    const OptionSpec* find(std::string_view name) const;
    const OptionSpec* find_short(char32_t letter) const;
};

}  // namespace velorin::cli
