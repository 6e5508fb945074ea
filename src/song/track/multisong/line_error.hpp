#pragma once
// Errors of the song-level section bodies, reported at the entry-relative
// line ("line {line}: {message}") and wrapped for the section document layer.
#include <cstddef>
#include <string>

#include "document/parse_error.hpp"

namespace velorin::multisong {

struct LineError {
    std::size_t line = 0;
    std::string message;
};

// The document error of an entry-relative line error.
ParseError to_parse_error(LineError error);

}  // namespace velorin::multisong
