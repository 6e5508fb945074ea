#pragma once
// The help text of an option table.
#include <string>
#include <vector>

#include "options/option_spec.hpp"
#include "options/table.hpp"

namespace velorin::cli {

// One row of a help table: a label and its description lines.
struct HelpRow {
    std::string label;
    std::vector<std::string> lines;
};

// A titled group of rows ("Options", "Arguments", or a tool's "Commands").
struct HelpSection {
    std::string title;
    std::vector<HelpRow> rows;
};

// Lays out sections as the help text does: each title with a colon, rows
// indented by two spaces, descriptions aligned three spaces after the widest
// label of all sections (counted in characters), sections separated by an
// empty line, no final line break. Sections without rows are left out.
std::string layout_sections(const std::vector<HelpSection>& sections);

// "-x, --name <LABEL>" (four spaces without a short letter).
std::string help_label(const OptionSpec& option);
// The help lines with the notes (constraint, default, repeatable, scope,
// destructive) appended to the last one.
std::vector<std::string> help_lines(const OptionSpec& option);
// The whole help text, without a final line break.
std::string help_text(const OptionTable& table);

}  // namespace velorin::cli
