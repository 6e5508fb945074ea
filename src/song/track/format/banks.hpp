#pragma once
// The built-in sound banks: short track documents carried in the program and
// imported by names beginning with "std:" (std:drums, std:instruments, ...).
#include <optional>
#include <string_view>
#include <vector>

namespace velorin {

// The text of the built-in bank with exactly this name ("std:drums"), or
// nothing. The texts live for the whole program.
std::optional<std::string_view> std_source(std::string_view name);

// Every built-in source name, in a fixed order (std:instruments first).
std::vector<std::string_view> std_source_names();

// True when a source path names a built-in bank slot: its text begins with
// the four characters "std:" (whether or not such a bank exists).
inline bool is_std_source_path(std::string_view path) {
    return path.substr(0, 4) == "std:";
}

}  // namespace velorin
