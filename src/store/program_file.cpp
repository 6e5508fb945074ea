/*
 * Hands the work to SongProgram::load and flattens its error object to text, moving the program
 * out on success.
 */
#include "store/program_file.hpp"

namespace velorin::files {

std::expected<SongProgram, std::string> load_program(const std::filesystem::path& path) {
    auto program = SongProgram::load(path);
    if (!program) return std::unexpected(program.error().display());
    return std::move(*program);
}

}  // namespace velorin::files
