#pragma once
// The command line every velorin-track command starts with: build its options,
// parse the arguments, answer --help, and take the one file most commands need.
#include <expected>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "options/options.hpp"

namespace velorin::track_tool {

// The parsed values of a command's arguments, or the exit status the command
// returns at once: 1 after printing a declaration or parse error on standard
// error, 0 after printing the help on standard output.
[[nodiscard]] std::expected<cli::Values, int> parse_command(
    std::string_view command, const std::expected<cli::Options, cli::DeclarationError>& options,
    Args args);

// The one file given, or nullptr after printing
// "velorin-track COMMAND: COMPLAINT (see --help)" on standard error when
// there is not exactly one.
const std::string* single_file(const cli::Values& values, std::string_view command,
                               std::string_view complaint);

// One line on standard error. Names and messages in it may come from files or
// the command line: control characters are written as escapes, so the line
// stays one line and cannot reach the terminal as a control sequence.
void print_error(std::string_view line);

}  // namespace velorin::track_tool
