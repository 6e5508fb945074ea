#pragma once
// Names and titles read from files, written where a byte of theirs could do
// harm: on a terminal (an escape sequence recolours it), in a row of fields
// (a tab adds one, a line break starts a new row) or in a saved line.
#include <string>
#include <string_view>

namespace velorin::io {

// The text with every control character written as an escape: "\t", "\n",
// "\r", other C0 controls, DEL and the C1 controls as "\x1b"-style bytes,
// bytes that are not UTF-8 likewise, and a backslash as "\\". Anything else
// (printable ASCII and valid UTF-8) is kept as it is.
std::string escape_controls(std::string_view text);

// Reverses `escape_controls`: "\\", "\t", "\n", "\r" and "\xHH" (two hex
// digits) become their bytes; a backslash before anything else stays as it is.
std::string unescape_controls(std::string_view text);

}  // namespace velorin::io
