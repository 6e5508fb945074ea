/*
 * Cuts a document into blocks and nested instances in one pass over its lines. The header parser
 * decides what is a header and how deep it lies; other lines are appended to whichever list
 * `target` points at. Blank edges are trimmed after the pass, when each list is complete, and the
 * line numbers are moved along with them.
 */
#include "document/block.hpp"

#include <algorithm>

#include "document/header.hpp"

namespace velorin {

bool same_content(const Instance& a, const Instance& b) {
    return a.name == b.name && a.lines == b.lines && same_content(a.children, b.children);
}

bool same_content(const std::vector<Instance>& a, const std::vector<Instance>& b) {
    // The four-iterator form also compares lengths, so a list that is a prefix of the other is
    // unequal. The two overloads call each other down the tree, which ends at empty child lists.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Instance& x, const Instance& y) { return same_content(x, y); });
}

namespace {

// Trims one list of lines; returns how many leading lines were dropped.
std::size_t trim_edges(Lines& lines) {
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return !is_blank(line); });
    if (first == lines.end()) {
        // With nothing but blank lines, all of them count as dropped and the line number moves
        // past them.
        const std::size_t dropped = lines.size();
        lines.clear();
        return dropped;
    }
    const auto last = std::find_if(lines.rbegin(), lines.rend(),
                                   [](const std::string& line) { return !is_blank(line); });
    // The tail is erased first, which leaves `first` valid; the count is taken before the front
    // goes. For "", "a", "", "b", "" this keeps "a", "", "b" and returns 1.
    lines.erase(last.base(), lines.end());
    const auto dropped = static_cast<std::size_t>(first - lines.begin());
    lines.erase(lines.begin(), first);
    return dropped;
}

}  // namespace

void trim_blank_edges(Instance& instance) {
    instance.line += trim_edges(instance.lines);
    for (Instance& child : instance.children) trim_blank_edges(child);
}

void trim_blank_edges(Block& block) {
    block.line += trim_edges(block.lines);
    for (Instance& instance : block.instances) trim_blank_edges(instance);
}

[[nodiscard]] std::expected<SplitDocument, ParseError> split_document(std::string_view text) {
    SplitDocument document;
    header::Parser parser;
    // Indices of the open instances from the block's list downwards, and the
    // line list that content goes to (kept so a content line costs O(1) even
    // under deep nesting).
    std::vector<std::size_t> path;
    // Points into vectors that can reallocate when a block or instance is added, so every header
    // that adds one must set it again before the next content line.
    Lines* target = &document.preamble;

    const std::vector<std::string_view> lines = split_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        auto header = parser.parse_header(line);
        if (!header) {
            target->emplace_back(line);
            continue;
        }
        // An empty outer result means a content line; an empty inner one is a header that skips a
        // level.
        if (!*header) return std::unexpected(ParseError::subheader_without_header());
        const std::size_t level = parser.depth();
        std::string& name = (*header)->name;
        if (level == 1) {
            // `i` counts from 0, so the header is line `i + 1` and its content starts at `i + 2`.
            document.blocks.push_back(Block{std::nullopt, std::move(name), {}, {}, i + 2});
            path.clear();
            target = &document.blocks.back().lines;
            continue;
        }
        if (document.blocks.empty()) return std::unexpected(ParseError::subheader_without_header());
        Block& block = document.blocks.back();
        if (!block.first_subheader_line) block.first_subheader_line = i + 1;
        // Keeps the ancestors of the new instance. After levels 1, 2, 3 the path is {0, 0};
        // another level 2 header cuts it to nothing, is appended to the block's own list and
        // leaves {1}.
        path.resize(level - 2);
        std::vector<Instance>* list = &block.instances;
        for (const std::size_t index : path) list = &(*list)[index].children;
        list->push_back(Instance{std::move(name), {}, {}, i + 2});
        path.push_back(list->size() - 1);
        target = &list->back().lines;
    }
    // The preamble is left out, since it is kept as written.
    for (Block& block : document.blocks) trim_blank_edges(block);
    return document;
}

}  // namespace velorin
