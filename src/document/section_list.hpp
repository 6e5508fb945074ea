#pragma once
// One typed level-1 section of a document (such as `Sounds`): the lines
// written directly under its header and its named entries in order.
#include <algorithm>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/block.hpp"
#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/write.hpp"

namespace velorin {

template <class T>
struct Named {
    std::string name;
    T value;
    // The document the entry came from; empty for the document's own entries
    // until `set_origin` fills it.
    std::optional<std::string> origin;

    bool operator==(const Named&) const = default;
};

// Any T can be held; reading, writing and renaming the entries need T to be
// a `Section` (its codec visible where they are used).
template <class T>
class SectionList {
  public:
    SectionList() = default;
    explicit SectionList(std::string title) : title(std::move(title)) {}

    std::string title;
    Lines lines;
    std::vector<Named<T>> entries;

    // Parses every instance with the entry codec, shifting error lines by the
    // instance's line number; the first error aborts.
    [[nodiscard]] static std::expected<SectionList, ParseError> from_blocks(
        std::span<const Instance> instances, std::string title = {}) requires Section<T> {
        SectionList list(std::move(title));
        list.entries.reserve(instances.size());
        for (const Instance& instance : instances) {
            std::expected<T, ParseError> value = parse_entry<T>(instance);
            if (!value)
                return std::unexpected(shifted_to_file(std::move(value.error()), instance.line));
            list.entries.push_back(Named<T>{instance.name, std::move(*value), std::nullopt});
        }
        return list;
    }

    // Appends a block of this title: its own lines and its parsed entries.
    [[nodiscard]] std::expected<void, ParseError> take_block(
        const Block& block) requires Section<T> {
        std::expected<SectionList, ParseError> parsed = from_blocks(block.instances);
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        lines.insert(lines.end(), block.lines.begin(), block.lines.end());
        append(std::move(*parsed));
        return {};
    }

    // Appends the other list's lines and entries (no check of names).
    void append(SectionList&& other) {
        lines.insert(lines.end(), std::make_move_iterator(other.lines.begin()),
                     std::make_move_iterator(other.lines.end()));
        entries.insert(entries.end(), std::make_move_iterator(other.entries.begin()),
                       std::make_move_iterator(other.entries.end()));
    }

    bool empty() const { return lines.empty() && entries.empty(); }

    // The first entry with exactly this name.
    const T* get(std::string_view name) const {
        const auto found = find(name);
        return found != entries.end() ? &found->value : nullptr;
    }
    T* get(std::string_view name) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const Named<T>& entry) { return entry.name == name; });
        return found != entries.end() ? &found->value : nullptr;
    }

    // Nothing when empty; else "# title", a blank line and the lines when
    // there are any, then each entry as "## name" directly followed by its body.
    void serialize(std::string& out) const requires Section<T> {
        if (empty()) return;
        separate(out);
        out += "# ";
        out += title;
        out += '\n';
        if (!lines.empty()) {
            out += '\n';
            write_lines(out, lines);
        }
        for (const Named<T>& entry : entries) {
            separate(out);
            out += "## ";
            out += entry.name;
            out += '\n';
            serialize_entry(out, entry.value);
        }
    }

    // Marks every entry without an origin as coming from `path`.
    void set_origin(std::string_view path) {
        for (Named<T>& entry : entries) {
            if (!entry.origin) entry.origin = std::string(path);
        }
    }

    // Appends the imported lines, and every imported entry whose name this
    // list did not hold before the merge (the importer's entry wins).
    void merge_first_wins(SectionList&& other) {
        lines.insert(lines.end(), std::make_move_iterator(other.lines.begin()),
                     std::make_move_iterator(other.lines.end()));
        std::unordered_set<std::string_view> own;
        own.reserve(entries.size());
        for (const Named<T>& entry : entries) own.insert(entry.name);
        std::vector<Named<T>> added;
        for (Named<T>& entry : other.entries) {
            if (!own.contains(entry.name)) added.push_back(std::move(entry));
        }
        entries.insert(entries.end(), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
    }

    // Every entry of `imported` whose name this list already holds, mapped to
    // "{alias}::{name}".
    RenameMap collisions(const SectionList& imported, std::string_view alias) const {
        RenameMap map;
        collisions_into(imported, alias, map);
        return map;
    }
    void collisions_into(const SectionList& imported, std::string_view alias,
                         RenameMap& map) const {
        std::unordered_set<std::string_view> own;
        own.reserve(entries.size());
        for (const Named<T>& entry : entries) own.insert(entry.name);
        for (const Named<T>& entry : imported.entries) {
            if (own.contains(entry.name))
                map.emplace(entry.name, std::string(alias) + "::" + entry.name);
        }
    }

    // Renames the entries named in the map and rewrites the references inside
    // every entry.
    void apply_renames(const RenameMap& map) requires Section<T> {
        for (Named<T>& entry : entries) {
            rename(entry.name, map);
            rename_entry_references(entry.value, map);
        }
    }

    bool operator==(const SectionList&) const = default;

  private:
    auto find(std::string_view name) const {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Named<T>& entry) { return entry.name == name; });
    }
};

}  // namespace velorin
