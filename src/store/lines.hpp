#pragma once

#include <string_view>

// Line helpers shared by the readers of the saved "key value" files.
namespace velorin::store_lines {

constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Calls `visit` with every line of the text (split at "\n"; a trailing "\r"
// is left for trimming to remove). A byte order mark that an editor put at the
// start is skipped, so the first key still reads.
template <typename Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            visit(text);
            return;
        }
        visit(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

// Splits a trimmed line into the text before its first white space and the
// trimmed rest; `has_rest` tells whether any white space followed the head.
struct HeadAndRest {
    std::string_view head;
    std::string_view rest;
    bool has_rest = false;
};

constexpr HeadAndRest split_head(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i == line.size()) return {line, {}, false};
    return {line.substr(0, i), trim(line.substr(i)), true};
}

}  // namespace velorin::store_lines
