#pragma once
// A section document with its typed sections `S` (see section.hpp for how
// typed sections plug in, section_set.hpp for the usual way to build `S`).
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/block.hpp"
#include "document/imports_section.hpp"
#include "document/meta.hpp"
#include "document/parse_error.hpp"
#include "document/section.hpp"
#include "document/section_list.hpp"
#include "document/section_set.hpp"
#include "document/unknown_section.hpp"
#include "document/write.hpp"

namespace velorin {

template <Sections S>
struct Document {
    Lines preamble;
    Meta meta;
    S sections;
    std::vector<UnknownSection> unknown;  // in file order; includes validated "# Imports" blocks

    // Splits the text and hands each block to its reader: "Meta" (the last
    // one wins), "Imports" (validated, then kept as unknown), else the typed
    // sections, which may decline it (kept as unknown). The first error ends
    // the parse.
    [[nodiscard]] static std::expected<Document, ParseError> parse_with(std::string_view text) {
        std::expected<SplitDocument, ParseError> split = split_document(text);
        if (!split) return std::unexpected(std::move(split.error()));
        Document document;
        document.preamble = std::move(split->preamble);
        for (Block& block : split->blocks) {
            if (block.name == "Meta") {
                std::expected<Meta, ParseError> meta =
                    Meta::from_block(block.lines, block.instances);
                if (!meta) return std::unexpected(std::move(meta.error()));
                document.meta = std::move(*meta);
            } else if (block.name == "Imports") {
                auto checked = check_imports_section(block);
                if (!checked) return std::unexpected(std::move(checked.error()));
                document.unknown.push_back(UnknownSection::from_block(block));
            } else {
                std::expected<bool, ParseError> taken = document.sections.try_parse_into(block);
                if (!taken) return std::unexpected(std::move(taken.error()));
                if (!*taken) {
                    document.unknown.push_back(UnknownSection{
                        std::move(block.name), std::move(block.lines), std::move(block.instances)});
                }
            }
        }
        return document;
    }

    // Preamble, meta, "# Imports" sections, typed sections, other unknown
    // sections; every line ends with a line feed.
    std::string serialize() const {
        std::string out;
        write_lines(out, preamble);
        meta.serialize(out);
        for (const UnknownSection& section : unknown) {
            if (section.name == "Imports") section.serialize(out);
        }
        sections.serialize(out);
        for (const UnknownSection& section : unknown) {
            if (section.name != "Imports") section.serialize(out);
        }
        // Reading drops one byte order mark at the very start; text that
        // itself begins with one gets a second, so it reads back unchanged.
        if (out.starts_with(byte_order_mark)) out.insert(0, byte_order_mark);
        return out;
    }

    bool operator==(const Document&) const = default;
};

}  // namespace velorin
