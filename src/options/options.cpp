/*
 * Checks an option table once, then turns argument lists or name and text pairs into typed values
 * against it. build() works on a copy of the builder's table, adds the parsed defaults and shares
 * the result as read-only. A Parser is made for one parse: it looks up an option, passes its text
 * through apply() and collects the results in a Values object, which take() moves out at the end.
 * In both stages the first fault stops the work and is returned as the error value.
 */
#include "options/options.hpp"

#include <set>

#include "options/declaration.hpp"
#include "options/utf8.hpp"

namespace velorin::cli {

namespace {

bool is_ascii_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A list of lists of paths yields the path kind. The result refers into the given kind, so that
// kind must outlive it.
const Kind& unwrap_lists(const Kind& kind) {
    const Kind* k = &kind;
    while (k->inner()) k = k->inner();
    return *k;
}

// A text shorter than the prefix is compared as it is and simply fails to match.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::expected<Options, DeclarationError> OptionsBuilder::build() const {
    // The checks run on a copy, so the builder stays unchanged and can be extended and built
    // again.
    auto table = std::make_shared<OptionTable>(table_);

    if (!positionals_.empty()) {
        if (positionals_.size() > 1)
            return std::unexpected(DeclarationError::bad_positional(positionals_[1].name));
        const PositionalSpec& p = positionals_[0];
        if (!is_valid_name(p.name) || p.name == "help" || table->find(p.name))
            return std::unexpected(DeclarationError::bad_positional(p.name));
        table->positional = p;
    }

    // Sets keep the checks linear in the number of options.
    std::set<std::string_view> all_names;
    // Collected before the main loop so that an option's default condition may name an option
    // declared after it. The views point into the copied specs, which must not change while the
    // sets are in use.
    for (const auto& option : table->specs) all_names.insert(option.name);
    // Filled as the loop advances, so a repeated name is reported at its second declaration.
    std::set<std::string_view> names;
    std::set<char32_t> shorts;

    for (const OptionSpec& option : table->specs) {
        if (!is_valid_name(option.name))
            return std::unexpected(DeclarationError::bad_name(option.name));
        if (option.name == "help") return std::unexpected(DeclarationError::built_in(option.name));
        if (option.short_letter) {
            char32_t letter = *option.short_letter;
            std::string shown = utf8::encode(letter);
            if (!is_ascii_letter(letter))
                return std::unexpected(DeclarationError::bad_short(shown));
            // Only the lowercase letter is taken, because the command line handles "-h" before any
            // lookup; "H" remains free.
            if (letter == 'h') return std::unexpected(DeclarationError::built_in("h"));
            if (!shorts.insert(letter).second)
                return std::unexpected(DeclarationError::duplicate_short(shown));
        }
        if (!names.insert(option.name).second)
            return std::unexpected(DeclarationError::duplicate_name(option.name));

        // Lists are unwrapped first, so a list of paths is held to the same scope as a single
        // path.
        if (unwrap_lists(option.kind).tag() == KindTag::path && option.scope != Scope::native_only)
            return std::unexpected(DeclarationError::path_scope(option.name));

        if (auto valid = option.kind.validate(option.name); !valid)
            return std::unexpected(valid.error());

        // The outer kind is tested, so a list of texts is refused here too.
        if (option.allow_empty && option.kind.tag() != KindTag::text)
            return std::unexpected(DeclarationError::allow_empty_misuse(option.name));

        if (option.default_unless_given) {
            const std::string& other = *option.default_unless_given;
            if (!option.kind.is_list_of_choices() || other == option.name ||
                !all_names.contains(other))
                return std::unexpected(DeclarationError::bad_default_condition(option.name));
        }

        if (const auto& text = option.default_value()) {
            // Handled apart because Kind::parse refuses an empty text. Other defaults take the
            // same conversion as given values, so "abc" for an integer fails here and not at parse
            // time.
            if (text->empty() && option.allow_empty) {
                table->defaults.emplace(option.name, Value(std::string()));
            } else if (auto value = option.kind.parse(*text)) {
                table->defaults.emplace(option.name, std::move(*value));
            } else {
                return std::unexpected(DeclarationError::bad_default(option.name));
            }
        }
    }
    return Options(std::move(table));
}

// Collects the values of one parse; the first error ends it.
class Parser {
  public:
    Parser(std::shared_ptr<const OptionTable> table, Source source)
        : values_(std::move(table)), source_(source) {}

    const OptionTable& table() const { return *values_.table_; }

    // Scope, conversion, then the repeat rule.
    [[nodiscard]] std::expected<void, CommandLineError> apply(
        const OptionSpec& option, std::optional<std::string_view> text) {
        // Each restriction demands its own source. A runtime value meets neither, so at run time
        // only options with scope "both" can be set.
        bool native = option.scope == Scope::native_only;
        bool link = option.scope == Scope::link_only;
        if ((native && source_ != Source::command_line) ||
            (link && source_ != Source::page_address))
            return std::unexpected(
                CommandLineError::wrong_scope(source_, option.name, native, link));

        // This true remains only for a flag given without text; for other kinds both callers pass
        // a text or report an error first.
        Value value(true);
        if (text) {
            if (text->empty() && option.allow_empty) {
                value = Value(std::string());
            } else if (auto parsed = option.kind.parse(*text)) {
                value = std::move(*parsed);
            } else {
                return std::unexpected(CommandLineError::bad_value(source_, *text, option.name,
                                                                   option.kind.expectation()));
            }
        }

        // Tested after conversion, so with an integer option that is not repeatable, "--fps 5
        // --fps abc" reports the bad value and not the repetition.
        bool seen = values_.given_.contains(option.name) || values_.pending_.contains(option.name);
        if (seen && !option.repeatable)
            return std::unexpected(CommandLineError::given_twice(source_, option.name));
        auto& target = (source_ == Source::page_address && option.destructive) ? values_.pending_
                                                                               : values_.given_;
        // Each occurrence adds one entry in order; a list given once is still a single entry.
        target[option.name].push_back(std::move(value));
        return {};
    }

    // Requires a declared positional, which command_line() checks before calling.
    [[nodiscard]] std::expected<void, CommandLineError> positional(std::string_view text) {
        if (text.empty()) return std::unexpected(CommandLineError::empty_argument(source_));
        if (!table().positional->repeatable && !values_.positionals_.empty())
            return std::unexpected(CommandLineError::unexpected_argument(source_, text));
        values_.positionals_.emplace_back(text);
        return {};
    }

    [[nodiscard]] std::expected<void, CommandLineError> command_line(
        std::span<const std::string> args) {
        bool after_dashes = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string_view arg = args[i];
            const bool has_positional = table().positional.has_value();

            // Comes before the help test, so after "--" even "--help" is a free argument.
            if (has_positional && after_dashes) {
                if (auto r = positional(arg); !r) return r;
                continue;
            }
            // Parsing goes on after a help request, so a later fault still returns an error.
            if (arg == "--help" || arg == "-h") {
                values_.help_requested_ = true;
                continue;
            }
            if (has_positional) {
                // Without a declared positional "--" is no separator: it reaches the lookup with
                // an empty name and is reported as unknown.
                if (arg == "--") {
                    after_dashes = true;
                    continue;
                }
                // A lone "-" is a free argument. An empty one also lands here and is refused by
                // positional().
                if (!starts_with(arg, "-") || arg.size() == 1) {
                    if (auto r = positional(arg); !r) return r;
                    continue;
                }
            }
            if (arg.size() <= 1 || arg[0] != '-')
                return std::unexpected(CommandLineError::unexpected_argument(source_, arg));

            const OptionSpec* option = nullptr;
            std::optional<std::string_view> inline_value;
            if (starts_with(arg, "--")) {
                std::string_view body = arg.substr(2);
                // Only the first "=" splits, so "--name=a=b" gives "a=b", and "--name=" gives an
                // empty text, which differs from none.
                std::size_t eq = body.find('=');
                std::string_view name = body.substr(0, eq);
                if (eq != std::string_view::npos) inline_value = body.substr(eq + 1);
                option = table().find(name);
                if (!option)
                    return std::unexpected(CommandLineError::unknown_option(
                        source_, arg.substr(0, 2 + name.size()), name));
            } else {
                std::string_view body = arg.substr(1);
                // Measured in bytes of the first character, so an unknown multi-byte letter
                // appears whole in the message.
                std::size_t length = utf8::first_length(body);
                std::string_view letter = body.substr(0, length);
                option = table().find_short(utf8::first(body));
                if (!option)
                    return std::unexpected(CommandLineError::unknown_option(
                        source_, arg.substr(0, 1 + length), letter));
                std::string_view rest = body.substr(length);
                // "-n5" and "-n=5" both give "5". Flags cannot be bundled: with a flag v, "-vx" is
                // rejected as a whole.
                if (!rest.empty()) {
                    if (rest[0] == '=')
                        inline_value = rest.substr(1);
                    else if (!option->kind.is_flag())
                        inline_value = rest;
                    else
                        return std::unexpected(CommandLineError::unknown_option(source_, arg, arg));
                }
            }

            std::optional<std::string_view> text = inline_value;
            if (!text && !option->kind.is_flag()) {
                // Only a double dash blocks the next argument, so "--offset -5" works, while a
                // value starting with "--" must be attached with "=".
                if (i + 1 >= args.size() || starts_with(args[i + 1], "--"))
                    return std::unexpected(CommandLineError::needs_value(source_, option->name));
                // Advancing the index keeps the value from being read again as an argument.
                text = args[++i];
            }
            if (auto r = apply(*option, text); !r) return r;
        }
        return {};
    }

    [[nodiscard]] std::expected<void, CommandLineError> pairs(
        std::span<const std::pair<std::string, std::string>> pairs) {
        for (const auto& [name, text] : pairs) {
            const OptionSpec* option = table().find(name);
            if (!option) {
                // Only unknown names are skipped; a known option with a wrong scope or bad value
                // still fails.
                if (source_ == Source::page_address && table().ignore_unknown_in_links) continue;
                return std::unexpected(
                    CommandLineError::unknown_option(source_, "--" + name, name));
            }
            std::optional<std::string_view> value;
            // An empty text switches a flag on here, whereas "--flag=" on the command line passes
            // the empty text to Kind::parse, which refuses it.
            if (!(option->kind.is_flag() && text.empty())) value = text;
            if (auto r = apply(*option, value); !r) return r;
        }
        return {};
    }

    // Leaves the parser's values moved from, so it must be the last call.
    Values take() { return std::move(values_); }

  private:
    Values values_;
    Source source_;
};

std::expected<Values, CommandLineError> Options::parse(std::span<const std::string> args) const {
    Parser parser(table_, Source::command_line);
    if (auto r = parser.command_line(args); !r) return std::unexpected(r.error());
    return parser.take();
}

std::expected<Values, CommandLineError> Options::parse_env(int argc,
                                                           const char* const* argv) const {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parse(args);
}

std::expected<Values, CommandLineError> Options::parse_pairs(
    std::span<const std::pair<std::string, std::string>> pairs, Source source) const {
    Parser parser(table_, source);
    if (auto r = parser.pairs(pairs); !r) return std::unexpected(r.error());
    return parser.take();
}

// Compares contents, so separately built tables can be equal. The parsed defaults are left out
// because build() derives them from the specs.
bool Options::operator==(const Options& other) const {
    const OptionTable& a = *table_;
    const OptionTable& b = *other.table_;
    return a.program == b.program && a.about == b.about && a.specs == b.specs &&
           a.positional == b.positional && a.ignore_unknown_in_links == b.ignore_unknown_in_links;
}

std::string Options::declaration() const {
    return declaration::write(*this);
}

std::expected<Options, DeclarationError> Options::from_declaration(std::string_view text) {
    return declaration::read(text);
}

}  // namespace velorin::cli
