// Feeds arbitrary argument lists (split at NUL bytes) to the command-line
// parser of a table with every kind and switch. Errors must be one line, and
// every look-up must answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/options.hpp"

namespace {

using namespace velorin::cli;

// Runs the command-line parser on whatever argument list the input spells. The table is built on
// the first call and shared, read-only, by every later input; a table that fails to build aborts
// at once. A list that parses is then asked about each option the table declares, while a rejected
// one only has its message checked.
const Options& table() {
    static const Options options = [] {
        OptionsBuilder b("fuzz");
        b.option(OptionSpec("flag", Kind::flag()).short_form('f'));
        b.option(OptionSpec("text", Kind::text()).short_form('t').set_allow_empty());
        b.option(OptionSpec("count", Kind::integer(-5, 60)).short_form('c').default_value("3"));
        b.option(OptionSpec("ratio", Kind::number(0.1, 600)).default_value("5"));
        b.option(OptionSpec("mode", Kind::choice({"lanes", "piano"})));
        b.option(OptionSpec("size", Kind::size()).default_value("1280x720"));
        b.option(OptionSpec("dir", Kind::path()).in_scope(Scope::native_only));
        b.option(OptionSpec("tags", Kind::list(Kind::text())).set_repeatable());
        b.option(OptionSpec("wipe", Kind::flag()).set_destructive());
        b.option(OptionSpec("parts", Kind::list(Kind::choice({"a", "b"}))).unless_given("wipe"));
        b.option(OptionSpec("theme", Kind::text()).in_scope(Scope::link_only));
        PositionalSpec files("file");
        files.repeatable = true;
        b.positional(files);
        auto built = b.build();
        if (!built) std::abort();
        return *built;
    }();
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Empty input means no arguments at all, not one empty argument. Otherwise the list starts
    // with one empty string, so back() below has something to append to. The bytes a, 0, b give
    // "a" and "b"; a trailing 0 leaves an empty last argument.
    std::vector<std::string> args(size > 0 ? 1 : 0);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    auto values = table().parse(args);
    if (!values) {
        const std::string message = values.error().display();
        if (message.empty() || message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    // Both look-ups run whatever the option's kind, so flag() is also asked about text options and
    // value() about flags.
    for (const auto& option : table().specs()) {
        (void)values->value(option.name);
        (void)values->flag(option.name);
    }
    return 0;
}
