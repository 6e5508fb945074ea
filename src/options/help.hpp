#pragma once
// The help text of an option table.
#include <string>
#include <vector>

#include "options/spec.hpp"
#include "options/table.hpp"

namespace velorin::cli {

// "-x, --name <LABEL>" (four spaces without a short letter).
std::string help_label(const OptionSpec& spec);
// The help lines with the notes (constraint, default, repeatable, scope,
// destructive) appended to the last one.
std::vector<std::string> help_lines(const OptionSpec& spec);
// The whole help text, without a final line break.
std::string help_text(const OptionTable& table);

}  // namespace velorin::cli
