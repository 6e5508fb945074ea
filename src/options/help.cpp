/*
 * Turns an option table into one string of readable help text; nothing here prints. help_text
 * gathers rows, each a label with its description lines, into sections for arguments, options and
 * cheats. layout_sections then measures the labels of all sections before it writes, so the
 * descriptions share one column throughout.
 */
#include "options/help.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "options/options.hpp"
#include "options/utf8.hpp"

namespace velorin::cli {

namespace {

// An empty text gives no lines at all, which lets help_lines tell "no help" from "help with one
// line". A final line break is kept as an empty last line: "a\n" gives "a" and "".
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

std::string help_label(const OptionSpec& option) {
    std::string label =
        option.short_letter ? fmt::format("-{}, ", utf8::encode(*option.short_letter)) : "    ";
    label += "--";
    label += option.name;
    std::string value = option.value_label();
    if (!value.empty()) label += " <" + value + ">";
    return label;
}

std::vector<std::string> help_lines(const OptionSpec& option) {
    std::vector<std::string> lines = split_lines(option.help);
    std::vector<std::string> notes;
    if (std::string c = option.kind.constraint(); !c.empty()) notes.push_back(std::move(c));
    if (option.default_value()) notes.push_back("default " + *option.default_value());
    if (option.repeatable) notes.push_back("repeatable");
    if (option.scope == Scope::native_only) notes.push_back("command line only");
    if (option.scope == Scope::link_only) notes.push_back("page address only");
    if (option.destructive) notes.push_back("destructive, a link needs confirmation");
    if (!notes.empty()) {
        std::string joined;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (i) joined += "; ";
            joined += notes[i];
        }
        // Without help text the notes become the only line, for example "(from 1 to 60; default
        // 30)"; otherwise they follow the last help line.
        if (lines.empty())
            lines.push_back("(" + joined + ")");
        else
            lines.back() += " (" + joined + ")";
    }
    return lines;
}

std::string help_text(const OptionTable& table) {
    std::string out;
    if (!table.about.empty()) out += table.about + "\n\n";
    out += "Usage: " + table.program + " [OPTIONS]";
    if (table.positional) {
        out += ' ';
        out += table.positional->usage();
    }
    out += "\n\n";

    std::vector<HelpSection> sections;
    if (table.positional) {
        sections.push_back(
            {"Arguments", {{table.positional->usage(), split_lines(table.positional->help)}}});
    }
    HelpSection options{"Options", {}};
    HelpSection cheats{"Cheats (turn off trophies and scores)", {}};
    for (const auto& option : table.specs)
        (option.cheat ? cheats : options).rows.push_back({help_label(option), help_lines(option)});
    // Added by hand because build() refuses options named "help" or "h", so the specs of a built
    // table have no such row.
    options.rows.push_back({"-h, --help", {"Show this help"}});
    sections.push_back(std::move(options));
    // May have no rows; layout_sections then drops the title too.
    sections.push_back(std::move(cheats));
    return out + layout_sections(sections);
}

std::string layout_sections(const std::vector<HelpSection>& sections) {
    std::size_t widest = 0;
    for (const auto& s : sections)
        for (const auto& r : s.rows) widest = std::max(widest, utf8::count(r.label));
    // With a widest label of 10 characters, width is 13 and the indent 15: two leading spaces, the
    // label, three spaces of gap.
    const std::size_t width = widest + 3;
    const std::string indent(2 + width, ' ');

    std::string out;
    for (const auto& section : sections) {
        if (section.rows.empty()) continue;
        if (!out.empty()) out += "\n\n";
        out += section.title + ":";
        for (const auto& row : section.rows) {
            // The padding is at least three, since no label is wider than widest. Counting
            // characters and not bytes keeps labels with "…" in line.
            out += "\n  " + row.label + std::string(width - utf8::count(row.label), ' ');
            for (std::size_t li = 0; li < row.lines.size(); ++li) {
                if (li) out += "\n" + indent;
                out += row.lines[li];
            }
        }
    }
    return out;
}

std::string Options::help() const {
    return help_text(*table_);
}

}  // namespace velorin::cli
