#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "song/track/multisong/program.hpp"

namespace velorin::files {

// Loads a song file with its imports; a failure is its one-line display text.
std::expected<SongProgram, std::string> load_program(const std::filesystem::path& path);

}  // namespace velorin::files
