/*
 * Resolves what an option is worth after parsing. The typed look-ups go through value(), which
 * tries given_, then the rule for lists of choices, then the table's defaults. In contrast,
 * given(), was_given() and pending() read the maps directly and so never show a default. Pending
 * values stay out of value() until confirm_pending() moves them.
 */
#include "options/values.hpp"

namespace velorin::cli {

std::optional<Value> Values::value(std::string_view name) const {
    // An entry with an empty list falls through to the defaults, which also keeps back() off an
    // empty list.
    if (auto it = given_.find(name); it != given_.end() && !it->second.empty())
        return it->second.back();
    if (const OptionSpec* option = table_->find(name)) {
        if (option->default_unless_given && option->kind.is_list_of_choices()) {
            const std::string& other = *option->default_unless_given;
            // Presence alone counts, whatever value the other option holds.
            if (given_.contains(other) || pending_.contains(other)) {
                ValueList all;
                for (const auto& c : option->kind.inner()->choices()) all.emplace_back(c);
                return Value(std::move(all));
            }
        }
    }
    if (auto it = table_->defaults.find(name); it != table_->defaults.end()) return it->second;
    return std::nullopt;
}

namespace {
template <class T>
std::optional<T> as(const std::optional<Value>& v) {
    if (!v) return std::nullopt;
    if (const T* p = v->get_if<T>()) return *p;
    return std::nullopt;
}
}  // namespace

std::optional<std::string> Values::text(std::string_view name) const {
    return as<std::string>(value(name));
}
std::optional<std::filesystem::path> Values::path(std::string_view name) const {
    return as<std::filesystem::path>(value(name));
}
std::optional<std::int64_t> Values::integer(std::string_view name) const {
    return as<std::int64_t>(value(name));
}
std::optional<double> Values::number64(std::string_view name) const {
    return as<double>(value(name));
}
std::optional<float> Values::number(std::string_view name) const {
    if (auto d = number64(name)) return static_cast<float>(*d);
    return std::nullopt;
}
std::optional<Size> Values::size(std::string_view name) const {
    return as<Size>(value(name));
}
std::optional<ValueList> Values::list(std::string_view name) const {
    return as<ValueList>(value(name));
}

// One item that is not a string voids the whole result; an empty list gives an empty vector, not
// nothing.
std::optional<std::vector<std::string>> Values::texts(std::string_view name) const {
    auto items = list(name);
    if (!items) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : *items) {
        const std::string* s = item.get_if<std::string>();
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

bool Values::flag(std::string_view name) const {
    return as<bool>(value(name)).value_or(false);
}

// The span views the stored list, so confirm_pending() may invalidate it by growing that list.
std::span<const Value> Values::given(std::string_view name) const {
    if (auto it = given_.find(name); it != given_.end()) return it->second;
    return {};
}

bool Values::was_given(std::string_view name) const {
    return given_.contains(name);
}

std::span<const Value> Values::pending(std::string_view name) const {
    if (auto it = pending_.find(name); it != pending_.end()) return it->second;
    return {};
}

void Values::confirm_pending() {
    for (auto& [name, list] : pending_) {
        // Appending makes a confirmed value the last one: with a given and b pending, value() then
        // returns b.
        auto& target = given_[name];
        for (auto& v : list) target.push_back(std::move(v));
    }
    pending_.clear();
}

}  // namespace velorin::cli
