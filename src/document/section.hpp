#pragma once
// How typed content plugs into a section document.
//
// An entry type T (one "##" entry of a typed section such as `Sounds`) is a
// `Section` when its codec `SectionCodec<T>` provides
//     static std::expected<T, ParseError> parse(lines, children);   // or parse(lines)
//     static void serialize(std::string& out, const T& value);     // the body, without its header
//     static void rename_references(T& value, const RenameMap& map);  // names of other entries it
//     uses
// and optionally `static parse_nested(const Instance&)` (see `parse_nested`).
// `lines` are the entry's kept content lines (taken as `const Lines&` or
// `std::span<const std::string>`), `children` its sub-blocks (`const
// std::vector<Instance>&` or `std::span<const Instance>`). Error lines are
// relative to the entry, line 1 being its first kept line: report them as
// `ParseError::section_at(line, error)`.
//
// The codec is specialised next to the reader and writer of a format, so the
// entry types themselves know nothing of their text. A type that is its own
// format may instead declare the same operations as members (`T::parse`,
// `value.serialize(out)`, `value.rename_references(map)`, `T::parse_nested`):
// the unspecialised codec forwards to them. The specialisation has to be
// visible wherever a list of T is read, written or renamed.
//
// A section set S (all typed sections of one kind of document) is a
// `Sections` when it is default-constructible and provides
//     std::expected<bool, ParseError> try_parse_into(const Block& block);  // true = taken
//     void serialize(std::string& out) const;
//     void set_origin(std::string_view path);
//     void merge_first_wins(S&& imported);
//     void qualify_collisions(S& imported, std::string_view alias) const;
// `SectionSet` (section_set.hpp) implements all of these for a struct of
// `SectionList`s.
#include <concepts>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/block.hpp"
#include "document/parse_error.hpp"

namespace velorin {

// Old entry name to new entry name.
using RenameMap = std::map<std::string, std::string, std::less<>>;

// Applies a rename map to one name; true when it changed.
inline bool rename(std::string& name, const RenameMap& map) {
    const auto found = map.find(name);
    if (found == map.end()) return false;
    name = found->second;
    return true;
}

// The unspecialised codec: the entry type's own members. Each operation
// exists only when the member does (`U` defers the look-up to the call).
template <class T>
struct SectionCodec {
    template <class U = T, class L, class C>
    static auto parse(const L& lines, const C& children) -> decltype(U::parse(lines, children)) {
        return U::parse(lines, children);
    }
    template <class U = T, class L>
    static auto parse(const L& lines) -> decltype(U::parse(lines)) {
        return U::parse(lines);
    }
    template <class U = T, class I>
    static auto parse_nested(const I& instance) -> decltype(U::parse_nested(instance)) {
        return U::parse_nested(instance);
    }
    template <class U = T>
    static auto serialize(std::string& out, const U& value) -> decltype(value.serialize(out)) {
        value.serialize(out);
    }
    template <class U = T>
    static auto rename_references(U& value, const RenameMap& map)
        -> decltype(value.rename_references(map)) {
        value.rename_references(map);
    }
};

template <class T>
concept SectionParsesWithChildren = requires(const Lines& lines,
                                             const std::vector<Instance>& children) {
    { SectionCodec<T>::parse(lines, children) } -> std::same_as<std::expected<T, ParseError>>;
};

template <class T>
concept SectionParsesLines = requires(const Lines& lines) {
    { SectionCodec<T>::parse(lines) } -> std::same_as<std::expected<T, ParseError>>;
};

template <class T>
concept Section = (SectionParsesWithChildren<T> ||
                   SectionParsesLines<T>)&&requires(const T& value, T& target, std::string& out,
                                                    const RenameMap& map) {
    { SectionCodec<T>::serialize(out, value) } -> std::same_as<void>;
    { SectionCodec<T>::rename_references(target, map) } -> std::same_as<void>;
};

// Parses one instance with the codec; error lines stay relative to the instance.
template <Section T>
[[nodiscard]] std::expected<T, ParseError> parse_entry(const Instance& instance) {
    if constexpr (SectionParsesWithChildren<T>) {
        return SectionCodec<T>::parse(instance.lines, instance.children);
    } else {
        return SectionCodec<T>::parse(instance.lines);
    }
}

// Writes the body of one entry, without its header.
template <Section T>
void serialize_entry(std::string& out, const T& value) {
    SectionCodec<T>::serialize(out, value);
}

// Rewrites the names of other entries that `value` uses.
template <Section T>
void rename_entry_references(T& value, const RenameMap& map) {
    SectionCodec<T>::rename_references(value, map);
}

// Parses an instance found nested inside another entry: error lines become
// absolute with the instance's line number, and a type with a `name` field
// takes the instance's name. A codec may provide its own static
// `parse_nested(const Instance&)`, which is then used instead.
template <Section T>
[[nodiscard]] std::expected<T, ParseError> parse_nested(const Instance& instance) {
    if constexpr (requires {
                      {
                          SectionCodec<T>::parse_nested(instance)
                          } -> std::same_as<std::expected<T, ParseError>>;
                  }) {
        return SectionCodec<T>::parse_nested(instance);
    } else {
        std::expected<T, ParseError> parsed = parse_entry<T>(instance);
        if (!parsed)
            return std::unexpected(shifted_to_file(std::move(parsed.error()), instance.line));
        if constexpr (requires(T & value) { value.name = instance.name; })
            parsed->name = instance.name;
        return parsed;
    }
}

template <class S>
concept Sections = std::default_initializable<S> &&
    requires(S& target, const S& value, S&& moved, const Block& block, std::string& out,
             std::string_view text) {
    { target.try_parse_into(block) } -> std::same_as<std::expected<bool, ParseError>>;
    { value.serialize(out) } -> std::same_as<void>;
    { target.set_origin(text) } -> std::same_as<void>;
    { target.merge_first_wins(std::move(moved)) } -> std::same_as<void>;
    { value.qualify_collisions(target, text) } -> std::same_as<void>;
};

}  // namespace velorin
