/*
 * Turns an option table into declaration text and back. write puts out a header line, the lines
 * about the program, then one block of lines per option. read hands the text to a Reader, which
 * checks the header, gathers the head values and one pending option at a time, and passes the
 * result through OptionsBuilder. Both directions share the header text, the escaping and the token
 * form of a kind, so a change to one side needs the matching change on the other. Helpers report
 * errors as a bare message, and Reader adds the line number.
 */
#include "options/declaration.hpp"

#include <fmt/core.h>

#include <charconv>
#include <cmath>
#include <set>

#include "io/propagate.hpp"
#include "options/numbers.hpp"
#include "options/options.hpp"
#include "options/utf8.hpp"

namespace velorin::cli::declaration {

namespace {

// Used by write for its first line and by Reader for an exact comparison, so a changed version
// makes Reader refuse text with the old header.
std::string header() {
    return fmt::format("{} {}", format_word, version);
}

// Works byte by byte, which is sound for UTF-8 because every escaped character is ASCII and no
// byte of a longer character falls in that range. The text "a b" stays as it is with token false
// and becomes "a\sb" with token true.
std::string escape(std::string_view text, bool token) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            // The backslash itself has to be escaped, or text that already holds a backslash and
            // an "n" would come back from unescape as a line feed.
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                out += token ? "\\s" : " ";
                break;
            case '\t':
                out += token ? "\\t" : "\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Why kind_from failed, kept apart from the message because only kind_or_message has the full text
// to show. The token is filled only when incomplete is false.
struct KindFault {
    bool incomplete;    // unknown first token or too few tokens
    std::string token;  // the bound that is not a number
};

// Reads one kind starting at pos and leaves pos behind the last token used, so the caller can
// detect leftovers. For "list integer 1 60" the outer call moves pos to 1, the inner one reads
// "integer" and both bounds, and pos ends at 4.
[[nodiscard]] std::expected<Kind, KindFault> kind_from(std::span<const std::string> tokens,
                                                       std::size_t& pos) {
    if (pos >= tokens.size()) return std::unexpected(KindFault{true, {}});
    const std::string& word = tokens[pos++];
    // Takes the next two tokens and tests each with the given parser. Texts are returned rather
    // than numbers so that one lambda serves both the integer and the float parser.
    auto bounds =
        [&](auto reader) -> std::expected<std::pair<std::string, std::string>, KindFault> {
        // The subtraction cannot wrap: pos was below the size before the kind word was taken, so
        // it is now at most equal to it.
        if (tokens.size() - pos < 2) return std::unexpected(KindFault{true, {}});
        const std::string& a = tokens[pos++];
        const std::string& b = tokens[pos++];
        if (!reader(a)) return std::unexpected(KindFault{false, a});
        if (!reader(b)) return std::unexpected(KindFault{false, b});
        return std::pair{a, b};
    };
    if (word == "flag") return Kind::flag();
    if (word == "text") return Kind::text();
    if (word == "size") return Kind::size();
    if (word == "path") return Kind::path();
    if (word == "integer") {
        // The same parser has accepted both texts inside bounds, so dereferencing its results on
        // the next line is valid.
        VELORIN_TRY(b, bounds(parse_integer_text));
        return Kind::integer(*parse_integer_text(b->first), *parse_integer_text(b->second));
    }
    if (word == "float") {
        VELORIN_TRY(b, bounds(parse_number_text));
        return Kind::number(*parse_number_text(b->first), *parse_number_text(b->second));
    }
    // Takes every remaining token, so nothing can follow the choices, and a choice spelled "flag"
    // or "list" is plain choice text here. With no tokens left the choices are empty and no fault
    // is raised at this point.
    if (word == "choice") {
        std::vector<std::string> choices(tokens.begin() + static_cast<std::ptrdiff_t>(pos),
                                         tokens.end());
        pos = tokens.size();
        return Kind::choice(std::move(choices));
    }
    // The element kind follows as ordinary kind tokens, read by the same function with the same
    // pos. This level accepts any inner kind, even another list.
    if (word == "list") {
        auto inner = kind_from(tokens, pos);
        if (!inner) return inner;
        return Kind::list(std::move(*inner));
    }
    return std::unexpected(KindFault{true, {}});
}

// The kind from unescaped tokens; `shown` is the token text for messages.
[[nodiscard]] std::expected<Kind, DeclarationError> kind_or_message(
    std::span<const std::string> tokens, std::string_view shown) {
    // A single empty token counts as no kind at all, so it gets the clearer message rather than an
    // unknown kind with nothing between the quotes.
    if (tokens.empty() || (tokens.size() == 1 && tokens[0].empty()))
        return std::unexpected(DeclarationError::value_text("kind is empty"));
    std::size_t pos = 0;
    auto kind = kind_from(tokens, pos);
    // Leftover tokens make the whole kind wrong: "flag x" parses as a flag with pos 1 of 2 and is
    // then turned into an incomplete fault.
    if (kind && pos != tokens.size()) kind = std::unexpected(KindFault{true, {}});
    if (!kind) {
        // A bad bound names just that token, so "integer 1 x" complains about "x", while the other
        // faults show the whole kind text.
        if (kind.error().incomplete)
            return std::unexpected(DeclarationError::value_text(
                fmt::format("unknown or incomplete kind \"{}\"", printable(shown))));
        return std::unexpected(DeclarationError::value_text(
            fmt::format("\"{}\" is not a number", printable(kind.error().token))));
    }
    return *kind;
}

}  // namespace

std::string escape_text(std::string_view text) {
    return escape(text, false);
}
std::string escape_token(std::string_view text) {
    return escape(text, true);
}

// One pass undoes both escapings, since a plain space or tab is copied unchanged and "\s" and "\t"
// are understood as well. Any other letter after a backslash is an error, not copied through.
[[nodiscard]] std::expected<std::string, DeclarationError> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 == text.size())
            return std::unexpected(DeclarationError::value_text("text ends inside an escape"));
        // Stepping over the escaped character here keeps it from being looked at again: two
        // backslashes and an "n" give one backslash and an "n", not a line feed.
        char e = text[++i];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            default: {
                // Takes the whole UTF-8 character after the backslash, so the message does not
                // show just the first byte of a longer one.
                std::size_t n = utf8::first_length(text.substr(i));
                return std::unexpected(DeclarationError::value_text(
                    fmt::format("unknown escape \\{}", printable(text.substr(i, n)))));
            }
        }
    }
    return out;
}

// Must give the words and order that kind_from reads. The number kind is spelled "float", and a
// list puts its own word before the tokens of its element kind, as in "list", "integer", "1",
// "60".
std::vector<std::string> kind_tokens(const Kind& kind) {
    switch (kind.tag()) {
        case KindTag::flag:
            return {"flag"};
        case KindTag::text:
            return {"text"};
        case KindTag::size:
            return {"size"};
        case KindTag::path:
            return {"path"};
        case KindTag::integer:
            return {"integer", std::to_string(kind.integer_min()),
                    std::to_string(kind.integer_max())};
        case KindTag::number:
            return {"float", plain_number(kind.number_min()), plain_number(kind.number_max())};
        case KindTag::choice: {
            std::vector<std::string> out{"choice"};
            out.insert(out.end(), kind.choices().begin(), kind.choices().end());
            return out;
        }
        case KindTag::list: {
            std::vector<std::string> out{"list"};
            auto inner = kind_tokens(*kind.inner());
            out.insert(out.end(), inner.begin(), inner.end());
            return out;
        }
    }
    // Reached only by a tag value without a case above; the empty result is what kind_or_message
    // rejects as an empty kind.
    return {};
}

// Rebuilds the escaped form only for the error message, so that a token holding a space, such as
// "a b", appears as "a\sb" and the token borders stay visible. The kind itself is read from the
// tokens as given.
[[nodiscard]] std::expected<Kind, DeclarationError> parse_kind(
    std::span<const std::string> tokens) {
    std::string shown;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i) shown += ' ';
        shown += escape_token(tokens[i]);
    }
    return kind_or_message(tokens, shown);
}

// Leaves out optional entries that are unset or empty and flags that are false, since Reader
// starts from those same values. Escaping keeps each value on one line and also protects a final
// carriage return, which Reader would otherwise strip as part of the line ending.
std::string write(const Options& options) {
    std::string out = header() + "\n";
    auto line = [&](std::string_view key, std::string_view value) {
        out += fmt::format("{} {}\n", key, value);
    };
    line("program", escape_text(options.program()));
    if (!options.about().empty()) line("about", escape_text(options.about()));
    if (options.ignore_unknown_in_links()) out += "ignore-unknown-in-links\n";
    // The "positional" line has to come before the other positional lines, because Reader refuses
    // them until it has seen it.
    if (const auto& p = options.positional()) {
        line("positional", escape_text(p->name));
        if (!p->help.empty()) line("positional-help", escape_text(p->help));
        if (p->value_name) line("positional-value-name", escape_text(*p->value_name));
        if (p->repeatable) out += "positional-repeatable\n";
        if (p->fetched) out += "positional-fetched\n";
    }
    // Options come last: once Reader has met an "option" line, it takes each later line as part of
    // an option and no longer accepts head keys.
    for (const auto& option : options.specs()) {
        out += "\n";
        // The name is written without escaping, and Reader takes it back raw in the same way.
        line("option", option.name);
        std::string tokens;
        // Each token is escaped before the joining spaces are added, so a choice "a b" gives "kind
        // choice a\sb" and splits back into two tokens, not three.
        for (const auto& t : kind_tokens(option.kind)) {
            if (!tokens.empty()) tokens += ' ';
            tokens += escape_token(t);
        }
        line("kind", tokens);
        if (option.short_letter) line("short", escape_text(utf8::encode(*option.short_letter)));
        if (!option.help.empty()) line("help", escape_text(option.help));
        if (option.value_name()) line("value-name", escape_text(*option.value_name()));
        // Tests whether a default is set, not whether it has text. An empty default is written as
        // the key and a space, which reads back as an empty default rather than none.
        if (option.default_value()) line("default", escape_text(*option.default_value()));
        if (option.default_unless_given)
            line("default-unless-given", escape_text(*option.default_unless_given));
        line("scope", scope_word(option.scope));
        if (option.repeatable) out += "repeatable\n";
        if (option.destructive) out += "destructive\n";
        if (option.cheat) out += "cheat\n";
        if (option.allow_empty) out += "allow-empty\n";
    }
    return out;
}

namespace {

// Holds the lines of one option until the next "option" line or the end of the text. It is needed
// because OptionSpec takes its kind at construction, while the "kind" line may stand anywhere in
// the block.
struct PendingOption {
    // Line of the "option" entry, reported when the block ends without a kind.
    std::size_t line = 0;
    std::string name;
    std::optional<Kind> kind;
    // Keys already seen in this block. Each option starts with an empty set, so a key may recur in
    // another option but not in the same one.
    std::set<std::string> keys;
    std::optional<char32_t> short_letter;
    std::string help;
    std::optional<std::string> value_name, default_value, default_unless_given;
    Scope scope = Scope::both;
    bool repeatable = false, destructive = false, cheat = false, allow_empty = false;
};

// Keys that stand alone on their line. The last branch in option_entry takes whichever bare key is
// left, so a new one needs its own branch there as well as a place here.
bool is_bare_option_key(std::string_view key) {
    return key == "repeatable" || key == "destructive" || key == "cheat" || key == "allow-empty";
}

bool is_option_key(std::string_view key) {
    return is_bare_option_key(key) || key == "kind" || key == "short" || key == "help" ||
           key == "value-name" || key == "default" || key == "default-unless-given" ||
           key == "scope";
}

bool is_bare_head_key(std::string_view key) {
    return key == "ignore-unknown-in-links" || key == "positional-repeatable" ||
           key == "positional-fetched";
}

// Gate for head_entry, whose final branches assume one of these keys. A key added here without its
// own branch there would be stored as the positional value name, or as positional-fetched if it is
// bare.
bool is_head_key(std::string_view key) {
    return is_bare_head_key(key) || key == "program" || key == "about" || key == "positional" ||
           key == "positional-help" || key == "positional-value-name";
}

// Keeps its progress in members that are not cleared, so one Reader serves one run. Lines flow
// from run to entry, then to head_entry or option_entry, and close_option turns each finished
// block into an OptionSpec.
class Reader {
  public:
    [[nodiscard]] std::expected<Options, DeclarationError> run(std::string_view text) {
        if (text.size() > max_bytes)
            return fail(1, fmt::format("the text is larger than {} bytes", max_bytes));
        bool header_seen = false;
        std::size_t number = 0;
        std::size_t start = 0;
        // A line feed at the very end of the text starts no further line, because start then
        // equals the size.
        while (start < text.size()) {
            std::size_t nl = text.find('\n', start);
            std::string_view line =
                text.substr(start, nl == std::string_view::npos ? nl : nl - start);
            start = nl == std::string_view::npos ? text.size() : nl + 1;
            ++number;
            // Accepts CR LF line endings. The carriage return is dropped only before a line feed,
            // so on an unterminated last line it stays part of the value.
            if (nl != std::string_view::npos && !line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Blank lines and comments are skipped after counting, so error line numbers match the
            // text. They may also stand before the header, which is thus the first line with
            // content. A "#" after leading space starts no comment.
            if (line.empty() || line[0] == '#') continue;
            if (!header_seen) {
                if (line != header())
                    return fail(number, fmt::format("the first line must be \"{}\"", header()));
                header_seen = true;
                continue;
            }
            if (auto r = entry(number, line); !r) return std::unexpected(r.error());
        }
        if (!header_seen)
            return fail(1, fmt::format("the text is empty, expected \"{}\"", header()));
        // The last option has no following "option" line to close it, so this must happen before
        // its specs are handed to the builder.
        if (auto r = close_option(); !r) return std::unexpected(r.error());
        OptionsBuilder builder(program_);
        builder.about(about_).ignore_unknown_in_links(ignore_unknown_);
        if (positional_) builder.positional(*positional_);
        for (auto& option : specs_) builder.option(std::move(option));
        // Checks across the whole table are left to the builder, and its result is returned
        // without adding a line number.
        return builder.build();
    }

  private:
    static std::unexpected<DeclarationError> fail(std::size_t line, std::string_view message) {
        return std::unexpected(DeclarationError::declaration_text(line, message));
    }

    // Splits at the first space only, so "default a b" has the key "default" and the value "a b".
    // A line without a space gives an empty value, with has_value telling the two cases apart.
    [[nodiscard]] std::expected<void, DeclarationError> entry(std::size_t number,
                                                              std::string_view line) {
        std::size_t space = line.find(' ');
        std::string key(line.substr(0, space));
        bool has_value = space != std::string_view::npos;
        std::string_view raw = has_value ? line.substr(space + 1) : std::string_view{};

        if (key == "option") {
            // The finished block has to be stored before option_ is overwritten, and a missing
            // kind in it stops the reading here.
            if (auto r = close_option(); !r) return r;
            option_ = PendingOption{};
            option_->line = number;
            option_->name = std::string(raw);
            return {};
        }
        if (!option_) return head_entry(number, key, has_value, raw);
        return option_entry(number, key, has_value, raw);
    }

    [[nodiscard]] std::expected<void, DeclarationError> head_entry(std::size_t number,
                                                                   const std::string& key,
                                                                   bool has_value,
                                                                   std::string_view raw) {
        if (!is_head_key(key))
            return fail(number,
                        fmt::format("unknown key \"{}\" before the first option", printable(key)));
        // Guarantees that positional_ holds a value for the branches below that dereference it.
        if (key.starts_with("positional-") && !positional_)
            return fail(number, fmt::format("\"{}\" needs a \"positional\" line before it",
                                            printable(key)));
        // The insert fails for a key already in the set, which makes a repeated line an error
        // instead of letting the later value win.
        if (!head_keys_.insert(key).second)
            return fail(number, fmt::format("\"{}\" given twice", printable(key)));
        if (is_bare_head_key(key)) {
            // Even a trailing space counts as a value, so "positional-fetched " is refused.
            if (has_value)
                return fail(number, fmt::format("\"{}\" takes no value", printable(key)));
            if (key == "ignore-unknown-in-links")
                ignore_unknown_ = true;
            else if (key == "positional-repeatable")
                positional_->repeatable = true;
            else
                positional_->fetched = true;
            return {};
        }
        auto value = unescape(raw);
        // The error from unescape has no line of its own, so only its message is kept and wrapped
        // with the current one.
        if (!value) return fail(number, value.error().message);
        if (key == "program")
            program_ = *value;
        else if (key == "about")
            about_ = *value;
        else if (key == "positional")
            positional_ = PositionalSpec(*value);
        else if (key == "positional-help")
            positional_->help = *value;
        else
            positional_->value_name = *value;
        return {};
    }

    [[nodiscard]] std::expected<void, DeclarationError> option_entry(std::size_t number,
                                                                     const std::string& key,
                                                                     bool has_value,
                                                                     std::string_view raw) {
        // entry calls this only while an option is open, so the dereference is valid.
        PendingOption& o = *option_;
        if (!is_option_key(key))
            return fail(number, fmt::format("unknown key \"{}\" in an option", printable(key)));
        if (!o.keys.insert(key).second)
            return fail(number, fmt::format("\"{}\" given twice", printable(key)));
        if (is_bare_option_key(key)) {
            if (has_value)
                return fail(number, fmt::format("\"{}\" takes no value", printable(key)));
            if (key == "repeatable")
                o.repeatable = true;
            else if (key == "destructive")
                o.destructive = true;
            else if (key == "cheat")
                o.cheat = true;
            else
                o.allow_empty = true;
            return {};
        }
        if (key == "kind") {
            std::vector<std::string> tokens;
            // For an empty value the loop would add one empty token; skipping it leaves the list
            // empty, which is reported as an empty kind.
            if (!raw.empty()) {
                std::size_t start = 0;
                // Splits first and unescapes each piece afterwards, so "choice a\sb c" gives
                // "choice", "a b" and "c". Two spaces in a row produce an empty token between
                // them.
                while (true) {
                    std::size_t sp = raw.find(' ', start);
                    auto token =
                        unescape(raw.substr(start, sp == std::string_view::npos ? sp : sp - start));
                    if (!token) return fail(number, token.error().message);
                    tokens.push_back(std::move(*token));
                    if (sp == std::string_view::npos) break;
                    start = sp + 1;
                }
            }
            auto kind = kind_or_message(tokens, raw);
            if (!kind) return fail(number, kind.error().message);
            o.kind = std::move(*kind);
            return {};
        }
        if (key == "scope") {
            // The scope word is compared raw, without unescaping.
            auto scope = scope_from_word(raw);
            if (!scope) return fail(number, fmt::format("unknown scope \"{}\"", printable(raw)));
            o.scope = *scope;
            return {};
        }
        auto value = unescape(raw);
        if (!value) return fail(number, value.error().message);
        if (key == "short") {
            // Counts characters, not bytes, so a single two-byte letter passes this test. Validity
            // is checked before counting and decoding.
            if (value->empty() || !utf8::is_valid(*value) || utf8::count(*value) != 1)
                return fail(number, "short needs exactly one character");
            o.short_letter = utf8::first(*value);
        } else if (key == "help") {
            o.help = *value;
        } else if (key == "value-name") {
            o.value_name = *value;
        } else if (key == "default") {
            o.default_value = *value;
        } else {
            o.default_unless_given = *value;
        }
        return {};
    }

    // Does nothing when no option is open, which lets the first "option" line and a text without
    // options take the same path as the others.
    [[nodiscard]] std::expected<void, DeclarationError> close_option() {
        if (!option_) return {};
        PendingOption& o = *option_;
        if (!o.kind)
            return fail(o.line, fmt::format("option \"{}\" has no kind", printable(o.name)));
        OptionSpec option(o.name, std::move(*o.kind));
        option.help = std::move(o.help);
        // The setters are called only for lines that were present, so an absent value name or
        // default is not turned into an empty one.
        if (o.value_name) option.value_name(std::move(*o.value_name));
        if (o.default_value) option.default_value(std::move(*o.default_value));
        option.default_unless_given = std::move(o.default_unless_given);
        option.short_letter = o.short_letter;
        option.scope = o.scope;
        option.repeatable = o.repeatable;
        option.destructive = o.destructive;
        option.cheat = o.cheat;
        option.allow_empty = o.allow_empty;
        specs_.push_back(std::move(option));
        // Leaves no half-moved option behind for a later call to store again.
        option_.reset();
        return {};
    }

    std::string program_;
    std::string about_;
    bool ignore_unknown_ = false;
    // Set by the "positional" line and filled in by the lines that depend on it.
    std::optional<PositionalSpec> positional_;
    std::vector<OptionSpec> specs_;
    std::set<std::string> head_keys_;
    // Empty while the head is read. Once an option is open, entry sends all other keys to
    // option_entry.
    std::optional<PendingOption> option_;
};

}  // namespace

[[nodiscard]] std::expected<Options, DeclarationError> read(std::string_view text) {
    Reader reader;
    return reader.run(text);
}

}  // namespace velorin::cli::declaration
