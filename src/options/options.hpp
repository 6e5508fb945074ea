#pragma once
// The command-line option engine.
//
// Declare a table once, parse the arguments, read typed values:
//
//   using namespace velorin::cli;
//   OptionsBuilder builder("velorin");
//   builder.about("Velorin: ...");
//   builder.option(OptionSpec("fps", Kind::integer(1, 60))
//                      .default_value("30")
//                      .in_scope(Scope::native_only)
//                      .help_text("Frames per second"));
//   auto options = builder.build();            // Options or DeclarationError
//   auto values = options->parse_env(argc, argv);  // Values or CommandLineError
//   if (!values) { fmt::print(stderr, "{}\n", values.error().display()); return 1; }
//   if (values->help_requested()) { fmt::print("{}\n", options->help()); return 0; }
//   std::int64_t fps = values->integer("fps").value_or(30);
//
// Failures are values; the engine never prints and never ends the process.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options/errors.hpp"
#include "options/kind.hpp"
#include "options/option_spec.hpp"
#include "options/positional.hpp"
#include "options/table.hpp"
#include "options/values.hpp"

namespace velorin::cli {

// A built, immutable option table. Copies share the same table.
class Options {
  public:
    const std::string& program() const { return table_->program; }
    const std::string& about() const { return table_->about; }
    const std::vector<OptionSpec>& specs() const { return table_->specs; }
    const std::optional<PositionalSpec>& positional() const { return table_->positional; }
    bool ignore_unknown_in_links() const { return table_->ignore_unknown_in_links; }
    // Parsed defaults by option name.
    const auto& defaults() const { return table_->defaults; }
    const OptionSpec* find(std::string_view name) const { return table_->find(name); }
    const OptionTable& table() const { return *table_; }

    // Parses command-line arguments (without the program name).
    [[nodiscard]] std::expected<Values, CommandLineError> parse(
        std::span<const std::string> args) const;
    // Parses the process arguments, skipping argv[0].
    [[nodiscard]] std::expected<Values, CommandLineError> parse_env(int argc,
                                                                    const char* const* argv) const;
    // Applies (name, value text) pairs from a page address or at run time;
    // names are bare ("fps"). Unknown names are skipped from a page address
    // when the table ignores unknown options in links. Destructive options from
    // a page address become pending values.
    [[nodiscard]] std::expected<Values, CommandLineError> parse_pairs(
        std::span<const std::pair<std::string, std::string>> pairs, Source source) const;

    // The help text, without a final line break.
    std::string help() const;
    // The declaration text (one line feed after every line).
    std::string declaration() const;
    // Reads a declaration text back into a table.
    [[nodiscard]] static std::expected<Options, DeclarationError> from_declaration(
        std::string_view text);
    // The first declaration carried inside a program file that reads as a
    // table; nothing when it carries none; or the file's open, read or seek
    // failure as text.
    [[nodiscard]] static std::expected<std::optional<Options>, EmbeddedTableError> from_executable(
        const std::filesystem::path& path);

    // Same program, about, options, positional and switches.
    bool operator==(const Options& other) const;

  private:
    friend class OptionsBuilder;
    explicit Options(std::shared_ptr<const OptionTable> table) : table_(std::move(table)) {}

    std::shared_ptr<const OptionTable> table_;
};

class OptionsBuilder {
  public:
    explicit OptionsBuilder(std::string program) { table_.program = std::move(program); }

    OptionsBuilder& about(std::string text) {
        table_.about = std::move(text);
        return *this;
    }
    OptionsBuilder& option(OptionSpec option) {
        table_.specs.push_back(std::move(option));
        return *this;
    }
    OptionsBuilder& positional(PositionalSpec positional) {
        positionals_.push_back(std::move(positional));
        return *this;
    }
    OptionsBuilder& ignore_unknown_in_links(bool on = true) {
        table_.ignore_unknown_in_links = on;
        return *this;
    }

    // Checks the declaration; the first fault found is returned.
    [[nodiscard]] std::expected<Options, DeclarationError> build() const;

  private:
    OptionTable table_;
    std::vector<PositionalSpec> positionals_;
};

}  // namespace velorin::cli

namespace velorin {
// The engine's main types, reachable without the nested namespace. Its
// CommandLineError stays in velorin::cli (the document reader has its own), as do
// Kind, Value, Scope and Size.
using cli::DeclarationError;
using cli::Options;
using cli::OptionsBuilder;
using cli::OptionSpec;
using cli::Values;
}  // namespace velorin
