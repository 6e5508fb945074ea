#pragma once
// Implements the `Sections` interface for a struct of `SectionList`s.
//
//     struct TrackSections : SectionSet<TrackSections> {
//         SectionList<Sound> sounds{"Sounds"};
//         SectionList<Layer> layers{"Layers"};
//         auto lists() { return std::tie(sounds, layers); }
//         auto lists() const { return std::tie(sounds, layers); }
//     };
//
// Lists are offered blocks by exact title and written in the order `lists()`
// gives them.
#include <expected>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "document/block.hpp"
#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/section_list.hpp"

namespace velorin {

template <class Self>
class SectionSet {
  public:
    [[nodiscard]] std::expected<bool, ParseError> try_parse_into(const Block& block) {
        std::expected<bool, ParseError> result = false;
        std::apply(
            [&](auto&... list) {
                // Stops at the first list with the block's title.
                (void)((list.title == block.name ? (result = take(list, block), true) : false) ||
                       ...);
            },
            self().lists());
        return result;
    }

    void serialize(std::string& out) const {
        std::apply([&](const auto&... list) { (list.serialize(out), ...); }, self().lists());
    }

    void set_origin(std::string_view path) {
        std::apply([&](auto&... list) { (list.set_origin(path), ...); }, self().lists());
    }

    void merge_first_wins(Self&& imported) {
        std::apply(
            [&](auto&... own) {
                std::apply([&](auto&... theirs) { (own.merge_first_wins(std::move(theirs)), ...); },
                           imported.lists());
            },
            self().lists());
    }

    // The collisions of every list, gathered into one map.
    RenameMap collisions(const Self& imported, std::string_view alias) const {
        RenameMap map;
        std::apply(
            [&](const auto&... own) {
                std::apply(
                    [&](const auto&... theirs) { (own.collisions_into(theirs, alias, map), ...); },
                    imported.lists());
            },
            self().lists());
        return map;
    }

    void apply_renames(const RenameMap& map) {
        std::apply([&](auto&... list) { (list.apply_renames(map), ...); }, self().lists());
    }

    // Renames imported entries that collide with this set's entries to
    // "{alias}::{name}" and rewrites every reference to them in `imported`.
    void qualify_collisions(Self& imported, std::string_view alias) const {
        const RenameMap map = collisions(imported, alias);
        if (!map.empty()) imported.apply_renames(map);
    }

    bool operator==(const SectionSet&) const = default;

  private:
    template <class List>
    [[nodiscard]] static std::expected<bool, ParseError> take(List& list, const Block& block) {
        std::expected<void, ParseError> taken = list.take_block(block);
        if (!taken) return std::unexpected(std::move(taken.error()));
        return true;
    }

    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

}  // namespace velorin
