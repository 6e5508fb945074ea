/*
 * Builds the label of a free argument; usage() brackets whatever display_name() yields.
 */
#include "options/positional.hpp"

namespace velorin::cli {

std::string PositionalSpec::display_name() const {
    if (value_name && !value_name->empty()) return *value_name;
    std::string upper = name;
    // Only ASCII letters change, so multi-byte UTF-8 characters stay intact.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string PositionalSpec::usage() const {
    std::string out = "[";
    out += display_name();
    out += "]";
    if (repeatable) out += "...";
    return out;
}

}  // namespace velorin::cli
