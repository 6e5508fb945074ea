#pragma once
// Splitting a section document into its level-1 blocks and their nested
// sub-blocks, with the line numbers that error messages point at.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/parse_error.hpp"
#include "document/text.hpp"

namespace velorin {

// A sub-block of level 2 or deeper.
struct Instance {
    std::string name;
    Lines lines;                     // content lines directly under its header
    std::vector<Instance> children;  // sub-blocks one level deeper
    std::size_t line = 0;            // 1-based line of the first kept content line

    bool operator==(const Instance&) const = default;
};

// Equal names, lines and children at every depth; line numbers are ignored.
bool same_content(const Instance& a, const Instance& b);
bool same_content(const std::vector<Instance>& a, const std::vector<Instance>& b);

// One level-1 header with everything below it.
struct Block {
    std::optional<std::size_t> first_subheader_line;  // first header of level 2 or deeper
    std::string name;
    Lines lines;  // content lines before the first sub-header
    std::vector<Instance> instances;
    std::size_t line = 0;  // 1-based line of the first kept content line

    bool operator==(const Block&) const = default;
};

struct SplitDocument {
    Lines preamble;  // content lines before the first level-1 header, as written
    std::vector<Block> blocks;

    bool operator==(const SplitDocument&) const = default;
};

// Splits the text into preamble and blocks and trims blank edges; fails with
// `SubheaderWithoutHeader` when a header goes more than one level deeper.
[[nodiscard]] std::expected<SplitDocument, ParseError> split_document(std::string_view text);

// Drops leading and trailing blank lines of the block and of every instance
// at every depth; each dropped leading line moves the line number by one.
void trim_blank_edges(Block& block);
void trim_blank_edges(Instance& instance);

}  // namespace velorin
