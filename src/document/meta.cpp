/*
 * Reads a `# Meta` block into a `Meta` and writes one back as text. Reading takes the block's own
 * lines first and its named sub-blocks second, and the first one that does not fit ends it with a
 * `MetaError`. Writing follows a fixed order: title, author, preview, description, tags, leaving
 * out what is absent.
 */
#include "document/meta.hpp"

#include <fmt/format.h>

#include <charconv>

#include "document/write.hpp"

namespace velorin {

std::string MetaError::display() const {
    switch (kind) {
        case Kind::EmptyValue:
            // The key is stored without its '@', so the message puts it back.
            return "meta '@" + text + "' needs a value";
        case Kind::EmptyBareValue:
            return "meta '" + text + "' needs a value";
        case Kind::UnknownDirective:
            return "unknown meta directive '@" + text + "'";
        case Kind::NotADirective:
            return "expected a '@directive value' line, got '" + text + "'";
        case Kind::UnknownSubsection:
            return "unknown meta subsection '## " + text + "'";
        case Kind::BadPreview:
            return "meta '@preview' needs a number of seconds, got '" + text + "'";
    }
    return {};
}

namespace {

// A plain decimal number of seconds from 0 to a day.
std::optional<float> preview_seconds(std::string_view text) {
    // `from_chars` would also take "-0", "inf" and "nan"; asking for a leading digit rules them
    // out, and ".5" as well.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    float value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // Trailing text fails because parsing must reach the end: "12.5s" stops at 's', and "1e3"
    // stops at 'e' since the fixed format has no exponent.
    if (error != std::errc() || stop != end || !(value >= 0 && value <= 86400)) return std::nullopt;
    return value;
}

// Wraps the error without a line number, so `shifted` passes it on unchanged. The text is copied
// because callers pass views into the block's lines.
std::unexpected<ParseError> meta_error(MetaError::Kind kind, std::string_view text) {
    return std::unexpected(ParseError::section(MetaError{kind, std::string(text)}));
}

}  // namespace

std::expected<Meta, ParseError> Meta::from_block(std::span<const std::string> lines,
                                                 std::span<const Instance> instances) {
    Meta meta;
    for (const std::string& raw : lines) {
        std::string_view line = trim(raw);
        if (line.empty()) continue;
        const bool directive = line.front() == '@';
        if (directive) line.remove_prefix(1);
        const auto [key, value] = split_key_value(line);
        const bool field = key == "title" || key == "author";
        // Tested before the value, so a lone "foo" is reported as not a directive, while a lone
        // "@foo" is reported as lacking a value.
        if (!directive && !field) return meta_error(MetaError::Kind::NotADirective, trim(raw));
        if (value.empty()) {
            return meta_error(
                directive ? MetaError::Kind::EmptyValue : MetaError::Kind::EmptyBareValue, key);
        }
        if (directive && key == "preview") {
            const auto seconds = preview_seconds(value);
            if (!seconds) return meta_error(MetaError::Kind::BadPreview, value);
            meta.preview = *seconds;
            continue;
        }
        // A key without '@' can only be title or author by now, so this catches directives alone.
        // A repeated title or author replaces the earlier one.
        if (!field) return meta_error(MetaError::Kind::UnknownDirective, key);
        (key == "title" ? meta.title : meta.author) = std::string(value);
    }
    for (const Instance& instance : instances) {
        if (instance.name == "Description") {
            meta.description.clear();
            for (std::size_t i = 0; i < instance.lines.size(); ++i) {
                // The feed goes between lines, not after the last: "a", "", "b" become "a\n\nb",
                // which `serialize` splits into the same three lines.
                if (i > 0) meta.description += '\n';
                meta.description += instance.lines[i];
            }
        } else if (instance.name == "Tags") {
            meta.tags.clear();
            for (const std::string& line : instance.lines) {
                const std::string_view tag = trim(line);
                if (!tag.empty()) meta.tags.emplace_back(tag);
            }
        } else {
            return meta_error(MetaError::Kind::UnknownSubsection, instance.name);
        }
    }
    return meta;
}

void Meta::serialize(std::string& out) const {
    if (empty()) return;
    separate(out);
    out += "# Meta\n";
    if (!title.empty() || !author.empty()) {
        out += '\n';
        if (!title.empty()) out += "title " + title + "\n";
        if (!author.empty()) out += "author " + author + "\n";
    }
    if (preview) {
        // The blank line under the header is already there when a title or author was written.
        if (title.empty() && author.empty()) out += '\n';
        out += fmt::format("@preview {}\n", *preview);
    }
    if (!description.empty()) {
        separate(out);
        out += "## Description\n\n";
        std::size_t start = 0;
        // Runs once more after the last feed, so the text behind it is written too: "a\nb" gives
        // "a", then "b".
        while (true) {
            const std::size_t feed = description.find('\n', start);
            write_line(out, std::string_view(description)
                                .substr(start, feed == std::string::npos ? std::string::npos
                                                                         : feed - start));
            if (feed == std::string::npos) break;
            start = feed + 1;
        }
    }
    if (!tags.empty()) {
        separate(out);
        out += "## Tags\n\n";
        for (const std::string& tag : tags) {
            // A tag read from " #x" starts with '#'; a leading blank keeps it
            // from being written as a header (tags are trimmed on reading).
            if (tag.starts_with('#')) out += ' ';
            out += tag + "\n";
        }
    }
}

}  // namespace velorin
