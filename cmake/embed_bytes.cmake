# cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=name -DNAMESPACE=ns [-DTEXT=ON] -P embed_bytes.cmake
# Writes a C++ source that defines {NAMESPACE}::{SYMBOL} over the file's bytes:
# a std::span<const std::uint8_t>, or with TEXT a std::string_view.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
       "\\1\n" bytes "${bytes}")
if(TEXT)
  set(element "char")
  set(includes "#include <string_view>\n")
  set(definition "extern const std::string_view ${SYMBOL}(data, ${size});")
else()
  set(element "std::uint8_t")
  set(includes "#include <cstddef>\n#include <cstdint>\n#include <span>\n")
  set(definition "extern const std::span<const std::uint8_t> ${SYMBOL}(data, ${size});")
endif()
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n"
  "${includes}\n"
  "namespace ${NAMESPACE} {\n\n"
  "namespace {\nalignas(8) const ${element} data[${size}] = {\n${bytes}};\n}  // namespace\n\n"
  "${definition}\n\n"
  "}  // namespace ${NAMESPACE}\n")
