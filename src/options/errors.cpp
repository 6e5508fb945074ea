/*
 * Builds the errors for command lines, page addresses and declarations, with their wording in one
 * place. Each factory pairs a code with a finished message, and names or values taken from input
 * first pass through printable so that control characters cannot act on a terminal. Command line
 * errors also carry their source, which decides how an option is written and which prefix display
 * adds. Declaration errors carry a line number, which is 0 unless the text reader supplies one.
 */
#include "options/errors.hpp"

#include <fmt/core.h>

#include "options/utf8.hpp"

namespace velorin::cli {

std::string_view source_name(Source source) {
    switch (source) {
        case Source::command_line:
            return "command line";
        case Source::page_address:
            return "page address";
        case Source::runtime:
            return "runtime";
    }
    // Fallback for a value outside the enumerators; each listed source has returned above.
    return "command line";
}

// Walks the text one UTF-8 character at a time and escapes control characters and stray bytes, so
// an escape byte followed by "[2J" becomes "\x1b[2J" in visible letters. Other characters are
// copied whole. A backslash is not escaped, so the result is meant for reading and cannot be
// turned back into the input.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape_bytes = [&](std::string_view bytes) {
        // The cast matters where char is signed: a byte such as 0x9B would otherwise be a negative
        // number.
        for (char c : bytes) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
    };
    while (!text.empty()) {
        const auto b = static_cast<unsigned char>(text[0]);
        // Must be at least 1 for non-empty text, or the loop would not advance.
        const std::size_t length = utf8::first_length(text);
        const std::string_view character = text.substr(0, length);
        text.remove_prefix(length);
        // ASCII: everything from space to "~" is copied, line feed, carriage return and tab get
        // their short names, and the rest, including 0x7F, is written in hex.
        if (b < 0x80) {
            if (b >= 0x20 && b != 0x7F)
                out += static_cast<char>(b);
            else if (b == '\n')
                out += "\\n";
            else if (b == '\r')
                out += "\\r";
            else if (b == '\t')
                out += "\\t";
            else
                escape_bytes(character);
        } else if (length == 1) {
            escape_bytes(character);  // a byte that starts no character
        } else if (char32_t cp = utf8::first(character); cp >= 0x80 && cp <= 0x9F) {
            escape_bytes(character);  // C1 controls (U+009B starts a terminal command)
        } else {
            out += character;
        }
    }
    return out;
}

// Shows an option as the user would have written it: --size on the command line, but "size" in
// quotes for the other sources. The name is made printable here, so callers pass it raw.
std::string option_label(Source source, std::string_view name) {
    if (source == Source::command_line) return fmt::format("--{}", printable(name));
    return fmt::format("\"{}\"", printable(name));
}

// The message itself does not name its source; the prefix is added only here, as in "command line:
// --size needs a value".
std::string CommandLineError::display() const {
    return fmt::format("{}: {}", source_name(source), message);
}

namespace {
CommandLineError make(Source source, CommandLineError::Code code, std::string message) {
    return CommandLineError{source, code, std::move(message)};
}
}  // namespace

// On the command line the message repeats the argument as written, without adding dashes or
// quotes. For the other sources it quotes the name alone, and written is not used.
CommandLineError CommandLineError::unknown_option(Source source, std::string_view written,
                                                  std::string_view name) {
    if (source == Source::command_line)
        return make(source, Code::unknown_option,
                    fmt::format("unknown option {}", printable(written)));
    return make(source, Code::unknown_option,
                fmt::format("unknown option \"{}\"", printable(name)));
}

CommandLineError CommandLineError::unexpected_argument(Source source, std::string_view text) {
    return make(source, Code::unexpected_argument,
                fmt::format("unexpected argument \"{}\"", printable(text)));
}

CommandLineError CommandLineError::needs_value(Source source, std::string_view name) {
    return make(source, Code::needs_value,
                fmt::format("{} needs a value", option_label(source, name)));
}

// The value, the label and the expectation are each made printable, because an expectation may
// repeat text from the declaration.
CommandLineError CommandLineError::bad_value(Source source, std::string_view text,
                                             std::string_view name, std::string_view expectation) {
    return make(source, Code::bad_value,
                fmt::format("bad value \"{}\" for {}, expected {}", printable(text),
                            option_label(source, name), printable(expectation)));
}

// Names the place where the option does work only if the limit explains the refusal: a native-only
// option met in a page address, or a link-only one on the command line. Every other pairing, such
// as either limit with the runtime source, gets the general message.
CommandLineError CommandLineError::wrong_scope(Source source, std::string_view name,
                                               bool native_only, bool link_only) {
    std::string label = option_label(source, name);
    if (native_only && source == Source::page_address)
        return make(source, Code::wrong_scope,
                    fmt::format("{} is only available on the command line", label));
    if (link_only && source == Source::command_line)
        return make(source, Code::wrong_scope,
                    fmt::format("{} is only available in a page address", label));
    return make(source, Code::wrong_scope, fmt::format("{} is not available here", label));
}

CommandLineError CommandLineError::given_twice(Source source, std::string_view name) {
    return make(source, Code::given_twice,
                fmt::format("{} given more than once", option_label(source, name)));
}

CommandLineError CommandLineError::bad_percent_encoding(Source source, std::string_view text,
                                                        std::string_view reason) {
    return make(source, Code::bad_percent_encoding,
                fmt::format("bad percent-encoding in \"{}\": {}", printable(text), reason));
}

CommandLineError CommandLineError::no_page(Source source) {
    return make(source, Code::no_page, "there is no browser page to read");
}

CommandLineError CommandLineError::empty_argument(Source source) {
    return make(source, Code::empty_argument, "an argument cannot be empty");
}

CommandLineError CommandLineError::not_fetchable(Source source, std::string_view text) {
    return make(source, Code::not_fetchable,
                fmt::format("\"{}\": only http and https URLs are fetched, not \"{}\"",
                            printable(text), printable(text)));
}

namespace {
DeclarationError decl(DeclarationError::Code code, std::string message) {
    return DeclarationError{code, std::move(message), 0};
}
}  // namespace

DeclarationError DeclarationError::bad_name(std::string_view name) {
    return decl(Code::bad_name,
                fmt::format("option name \"{}\" must be lowercase letters, digits and single "
                            "dashes, starting with a letter",
                            printable(name)));
}
DeclarationError DeclarationError::bad_short(std::string_view letter) {
    return decl(Code::bad_short,
                fmt::format("short option '{}' must be an ASCII letter", printable(letter)));
}
DeclarationError DeclarationError::built_in(std::string_view name) {
    return decl(Code::built_in, fmt::format("option \"{}\" is built in", printable(name)));
}
DeclarationError DeclarationError::duplicate_name(std::string_view name) {
    return decl(Code::duplicate_name,
                fmt::format("option \"{}\" is declared twice", printable(name)));
}
DeclarationError DeclarationError::duplicate_short(std::string_view letter) {
    return decl(Code::duplicate_short,
                fmt::format("short option '{}' is used twice", printable(letter)));
}
DeclarationError DeclarationError::path_scope(std::string_view name) {
    return decl(Code::path_scope,
                fmt::format("path option \"{}\" must be NativeOnly: paths never come from a link",
                            printable(name)));
}
DeclarationError DeclarationError::bad_choices(std::string_view name) {
    return decl(Code::bad_choices,
                fmt::format("option \"{}\" needs distinct, non-empty choices", printable(name)));
}
DeclarationError DeclarationError::empty_range(std::string_view name) {
    return decl(Code::empty_range,
                fmt::format("option \"{}\" has an empty range", printable(name)));
}
DeclarationError DeclarationError::bad_list(std::string_view name) {
    return decl(Code::bad_list,
                fmt::format("option \"{}\" is a list of flags or lists", printable(name)));
}
DeclarationError DeclarationError::bad_default(std::string_view name) {
    return decl(Code::bad_default,
                fmt::format("the default of option \"{}\" does not fit its kind", printable(name)));
}
DeclarationError DeclarationError::allow_empty_misuse(std::string_view name) {
    return decl(
        Code::allow_empty_misuse,
        fmt::format("option \"{}\" allows empty text but is not a text option", printable(name)));
}
DeclarationError DeclarationError::bad_default_condition(std::string_view name) {
    return decl(
        Code::bad_default_condition,
        fmt::format(
            "the default condition of option \"{}\" needs a list of choices and a declared option",
            printable(name)));
}
DeclarationError DeclarationError::bad_positional(std::string_view name) {
    return decl(
        Code::bad_positional,
        fmt::format("positional argument \"{}\" is declared twice, or shares a name with an option",
                    printable(name)));
}
DeclarationError DeclarationError::declaration_text(std::size_t line, std::string_view message) {
    DeclarationError e =
        decl(Code::declaration_text, fmt::format("declaration text, line {}: {}", line, message));
    e.line = line;
    return e;
}

// Carries the message without prefix or line, because helpers such as unescape and parse_kind also
// work on text that belongs to no declaration. The message is stored as given, so callers make
// quoted input printable beforehand.
DeclarationError DeclarationError::value_text(std::string_view message) {
    return decl(Code::value_text, std::string(message));
}

}  // namespace velorin::cli
