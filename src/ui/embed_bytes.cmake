# cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=name -P embed_bytes.cmake
# Writes a C++ source that defines velorin::ui::{SYMBOL} as a span over the
# file's bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n#include <cstdint>\n#include <span>\n\n"
  "namespace velorin::ui {\n\n"
  "namespace {\nalignas(8) const std::uint8_t data[${size}] = {\n${bytes}};\n}  // namespace\n\n"
  "extern const std::span<const std::uint8_t> ${SYMBOL}(data, ${size});\n\n"
  "}  // namespace velorin::ui\n")
