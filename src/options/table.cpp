/*
 * Looks options up by linear scan in declaration order, so the first match wins; the returned
 * pointers point into specs.
 */
#include "options/table.hpp"

namespace velorin::cli {

const OptionSpec* OptionTable::find(std::string_view name) const {
    for (const auto& option : specs)
        if (option.name == name) return &option;
    return nullptr;
}

const OptionSpec* OptionTable::find_short(char32_t letter) const {
    for (const auto& option : specs)
        if (option.short_letter && *option.short_letter == letter) return &option;
    return nullptr;
}

}  // namespace velorin::cli
