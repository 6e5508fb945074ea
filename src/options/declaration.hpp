#pragma once
// The declaration text: a small line-based description of an option table
// that launchers and front ends can read without running the program.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/errors.hpp"
#include "options/kind.hpp"

namespace velorin::cli {
class Options;
}

namespace velorin::cli::declaration {

inline constexpr std::string_view format_word = "runspec-declaration";
inline constexpr std::string_view version = "1";
// Longest text the reader accepts, in bytes.
inline constexpr std::size_t max_bytes = 262144;

std::string write(const Options& options);
[[nodiscard]] std::expected<Options, DeclarationError> read(std::string_view text);

// Backslash, line feed and carriage return escaped.
std::string escape_text(std::string_view text);
// As escape_text, and space and tab too, so no token holds white space.
std::string escape_token(std::string_view text);
// Undoes both escapings; the error is a `value_text` with the bare message.
[[nodiscard]] std::expected<std::string, DeclarationError> unescape(std::string_view text);

// The kind as its tokens ("integer", "1", "60"), not yet escaped.
std::vector<std::string> kind_tokens(const Kind& kind);
// The kind from unescaped tokens; the error is a `value_text` with the bare message.
[[nodiscard]] std::expected<Kind, DeclarationError> parse_kind(std::span<const std::string> tokens);

}  // namespace velorin::cli::declaration
