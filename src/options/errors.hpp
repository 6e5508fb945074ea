#pragma once
// The failure values of the option engine: a fault in a command line
// (CommandLineError), a fault in an option table (DeclarationError) and a file
// whose embedded table could not be searched (EmbeddedTableError). All carry
// their finished one-line text; the engine never prints anything itself.
#include <cstddef>
#include <string>
#include <string_view>

namespace velorin::cli {

// Where option text came from. Messages name the source; scopes test it.
enum class Source { command_line, page_address, runtime };

// "command line", "page address" or "runtime".
std::string_view source_name(Source source);

// The text with control characters (ASCII and the C1 range) and bytes that
// are not UTF-8 written as escapes ("\\n", "\\t", "\\x1b", "\\xc2\\x9b"), so that
// a quoted argument keeps a message on one line and cannot steer the terminal.
// Everything else, UTF-8 included, is kept.
std::string printable(std::string_view text);

// How an option is named in a message: "--name" on the command line,
// "\"name\"" for the other sources.
std::string option_label(Source source, std::string_view name);

struct CommandLineError {
    enum class Code {
        unknown_option,
        unexpected_argument,
        needs_value,
        bad_value,
        wrong_scope,
        given_twice,
        bad_percent_encoding,
        no_page,
        empty_argument,
        not_fetchable,
    };

    Source source = Source::command_line;
    Code code = Code::unknown_option;
    std::string message;  // the case's text, without the source prefix

    // "{source}: {message}"
    std::string display() const;

    // `written` is the argument as typed ("--foo", "-x"); it is used for the
    // command line, the bare name for the other sources.
    static CommandLineError unknown_option(Source source, std::string_view written,
                                           std::string_view name);
    static CommandLineError unexpected_argument(Source source, std::string_view text);
    static CommandLineError needs_value(Source source, std::string_view name);
    static CommandLineError bad_value(Source source, std::string_view text, std::string_view name,
                                      std::string_view expectation);
    // native_only / link_only tell which restriction the option has.
    static CommandLineError wrong_scope(Source source, std::string_view name, bool native_only,
                                        bool link_only);
    static CommandLineError given_twice(Source source, std::string_view name);
    static CommandLineError bad_percent_encoding(Source source, std::string_view text,
                                                 std::string_view reason);
    static CommandLineError no_page(Source source);
    static CommandLineError empty_argument(Source source);
    static CommandLineError not_fetchable(Source source, std::string_view text);
};

struct DeclarationError {
    enum class Code {
        bad_name,
        bad_short,
        built_in,
        duplicate_name,
        duplicate_short,
        path_scope,
        bad_choices,
        empty_range,
        bad_list,
        bad_default,
        allow_empty_misuse,
        bad_default_condition,
        bad_positional,
        declaration_text,
        value_text,
    };

    Code code = Code::bad_name;
    std::string message;   // the whole one-line text
    std::size_t line = 0;  // only for declaration_text: the line of the fault (from 1)

    std::string display() const { return message; }

    static DeclarationError bad_name(std::string_view name);
    static DeclarationError bad_short(std::string_view letter);
    static DeclarationError built_in(std::string_view name);
    static DeclarationError duplicate_name(std::string_view name);
    static DeclarationError duplicate_short(std::string_view letter);
    static DeclarationError path_scope(std::string_view name);
    static DeclarationError bad_choices(std::string_view name);
    static DeclarationError empty_range(std::string_view name);
    static DeclarationError bad_list(std::string_view name);
    static DeclarationError bad_default(std::string_view name);
    static DeclarationError allow_empty_misuse(std::string_view name);
    static DeclarationError bad_default_condition(std::string_view name);
    static DeclarationError bad_positional(std::string_view name);
    static DeclarationError declaration_text(std::size_t line, std::string_view message);
    // A fault of one value of a declaration text (an escape, a kind) with its
    // bare message: the reader puts it at its line with `declaration_text`.
    static DeclarationError value_text(std::string_view message);
};

// A file whose embedded option table could not be searched: a failed open,
// seek or read, with the finished one-line text ("{path}: cannot read the file").
struct EmbeddedTableError {
    std::string message;

    std::string display() const { return message; }
    bool operator==(const EmbeddedTableError&) const = default;
};

}  // namespace velorin::cli
