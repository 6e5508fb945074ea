#pragma once

#include <map>
#include <string>

namespace velorin {

// The parameter values a render works with: the song's defaults overwritten
// by the game's values of the same name. Looked up by name, missing reads as 0.
using ParamValues = std::map<std::string, float, std::less<>>;

inline float param_or_zero(const ParamValues& params, std::string_view name) {
    auto it = params.find(name);
    return it == params.end() ? 0.0f : it->second;
}

}  // namespace velorin
