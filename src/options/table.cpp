#include "options/table.hpp"

namespace velorin::cli {

const OptionSpec* OptionTable::find(std::string_view name) const {
    for (const auto& spec : specs)
        if (spec.name == name) return &spec;
    return nullptr;
}

const OptionSpec* OptionTable::find_short(char32_t letter) const {
    for (const auto& spec : specs)
        if (spec.short_letter && *spec.short_letter == letter) return &spec;
    return nullptr;
}

}  // namespace velorin::cli
