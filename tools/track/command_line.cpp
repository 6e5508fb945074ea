/*
 * The shared front half of the commands: parse_command turns declared options and arguments into
 * values or an exit status, and single_file then picks the file out of those values. Both print
 * their own complaints, so a caller only has to return.
 */
#include "command_line.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "io/escape.hpp"

namespace velorin::track_tool {

[[nodiscard]] std::expected<cli::Values, int> parse_command(
    std::string_view command, const std::expected<cli::Options, cli::DeclarationError>& options,
    Args args) {
    if (!options) {
        fmt::print(stderr, "velorin-track {}: {}\n", command, options.error().display());
        return std::unexpected(1);
    }
    auto values = options->parse(args);
    if (!values) {
        fmt::print(stderr, "{}\n", values.error().display());
        return std::unexpected(1);
    }
    if (values->help_requested()) {
        fmt::print("{}\n", options->help());
        return std::unexpected(0);
    }
    return std::move(*values);
}

// The pointer refers into values, so it holds only while the caller keeps them. No file and
// several files get the same complaint.
const std::string* single_file(const cli::Values& values, std::string_view command,
                               std::string_view complaint) {
    const auto& files = values.positionals();
    if (files.size() != 1) {
        fmt::print(stderr, "velorin-track {}: {} (see --help)\n", command, complaint);
        return nullptr;
    }
    return &files.front();
}

void print_error(std::string_view line) {
    fmt::print(stderr, "{}\n", io::escape_controls(line));
}

}  // namespace velorin::track_tool
