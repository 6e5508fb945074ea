#pragma once
// Declarations carried inside a program file between two markers.
#include <cstdint>
#include <expected>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/errors.hpp"

namespace velorin::cli {
class Options;
}

namespace velorin::cli::embedded {

// NUL "runspec-embedded-begin" NUL and NUL "runspec-embedded-end" NUL.
inline constexpr std::string_view begin_marker{"\0runspec-embedded-begin\0", 24};
inline constexpr std::string_view end_marker{"\0runspec-embedded-end\0", 22};
// The file is searched in blocks of this size.
inline constexpr std::size_t block_size = 1 << 20;

// The offset of the first NUL of every start marker, in file order; or the
// read failure as text.
[[nodiscard]] std::expected<std::vector<std::uint64_t>, EmbeddedTableError> begin_offsets(
    std::istream& file);
// The table declared after the start marker at `offset`: nothing when no end
// marker follows, the text is not UTF-8 or does not read as a declaration;
// a seek or read failure as text.
[[nodiscard]] std::expected<std::optional<Options>, EmbeddedTableError> options_after(
    std::istream& file, std::uint64_t offset);

}  // namespace velorin::cli::embedded
