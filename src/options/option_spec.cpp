/*
 * Holds the naming rules of options: the words for scopes, the syntax of names and the label shown
 * for a value. scope_word and scope_from_word mirror each other, so a new scope has to be added to
 * both.
 */
#include "options/option_spec.hpp"

namespace velorin::cli {

std::string_view scope_word(Scope scope) {
    switch (scope) {
        case Scope::both:
            return "both";
        case Scope::native_only:
            return "native-only";
        case Scope::link_only:
            return "link-only";
    }
    return "both";
}

std::optional<Scope> scope_from_word(std::string_view word) {
    if (word == "both") return Scope::both;
    if (word == "native-only") return Scope::native_only;
    if (word == "link-only") return Scope::link_only;
    return std::nullopt;
}

bool is_valid_name(std::string_view name) {
    if (name.empty() || name[0] < 'a' || name[0] > 'z' || name.back() == '-') return false;
    char previous = 0;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        // Looking back one character refuses "a--b" but allows "a-b".
        if (!ok || (c == '-' && previous == '-')) return false;
        previous = c;
    }
    return true;
}

std::string OptionSpec::value_label() const {
    // An empty value name counts as not set.
    if (value_name_ && !value_name_->empty()) return *value_name_;
    return kind.placeholder();
}

}  // namespace velorin::cli
