/*
 * Loads track files from disk with load_program and checks the linked program, or the error text
 * when loading fails.
 */
#include "store/program_file.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

namespace velorin {
namespace {

using testing::put;
using testing::TempDir;

TEST(ProgramFile, LoadsASongWithItsImports) {
    TempDir dir;
    put(dir / "kit.track", "# Sounds\n\n## kick\nsine 1\n");
    // The import gives a bare name, so it has to be found beside song.track.
    put(dir / "song.track", "@import kit.track\n\n# Songs\n\n## intro\ntempo 90\n");
    auto program = files::load_program(dir / "song.track");
    ASSERT_TRUE(program) << program.error();
    EXPECT_EQ(program->entry, "intro");
    EXPECT_NE(program->resolve_sound("kick"), nullptr);
}

TEST(ProgramFile, FailuresAreOneLineTexts) {
    TempDir dir;
    put(dir / "bad.track", "# Songs\n\n## main\ntempo x\n");
    auto bad = files::load_program(dir / "bad.track");
    ASSERT_FALSE(bad);
    // The outer number counts lines in the file, the inner one counts from below the "## main"
    // heading.
    EXPECT_EQ(bad.error(), "line 4: line 1: invalid number for tempo: 'x'");

    auto missing = files::load_program(dir / "missing.track");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_EQ(missing.error().find('\n'), std::string::npos);
}

}  // namespace
}  // namespace velorin
