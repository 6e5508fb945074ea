#pragma once
#include <string>

namespace velorin {

// The shortest text that reads back as the same 32-bit float.
std::string shortest_float(float value);

}  // namespace velorin
