/*
 * Builds a song program by handing the loader one text in memory as its only source.
 */
#include "support/program_text.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velorin {

SongProgram program_of(const std::string& text) {
    const std::vector<NamedSource> sources{{"test.track", text}};
    auto program = SongProgram::from_sources("test.track", sources);
    if (!program) {
        // ADD_FAILURE marks the test failed without returning, so it works in a function that
        // returns a value.
        ADD_FAILURE() << "track text does not load: " << program.error().display();
        return SongProgram{};
    }
    return std::move(*program);
}

std::shared_ptr<const SongProgram> shared_program_of(const std::string& text) {
    return std::make_shared<const SongProgram>(program_of(text));
}

}  // namespace velorin
