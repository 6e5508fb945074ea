/*
 * Turns argument lists into launch requests and runs the real start-up on them, checking status,
 * output and error text. The request tests go from arguments through the option table to the typed
 * request and stop there. The start-up tests pass the same kind of list to launch together with
 * two streams opened by the test, then read the streams back after it returns. Text that depends
 * on the option table is compared with a table built in the test, so it follows changes to the
 * options.
 */
#include "app/launch.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/option_table.hpp"
#include "store/save_dir.hpp"
#include "support/temp_dir.hpp"

namespace velorin {
namespace {

// Parsing goes through the real option table, so the defaults, ranges and choices declared there
// take effect before the request is read.
LaunchRequest request_for(std::vector<std::string> args) {
    auto table = options();
    EXPECT_TRUE(table);
    auto values = table->parse(args);
    EXPECT_TRUE(values) << values.error().display();
    return read_request(*values);
}

TEST(LaunchRequest, FallsBackToTheDeclaredDefaults) {
    // Options without a declared default stay empty here, while the others arrive already
    // converted: the size default 1280x720 comes out as width 1280 and height 720.
    LaunchRequest request = request_for({});
    EXPECT_EQ(request.assets, "assets");
    EXPECT_EQ(request.save_dir, SaveDir::default_path());
    EXPECT_FALSE(request.wants_reset());
    EXPECT_FALSE(request.headless());
    EXPECT_FALSE(request.character);
    EXPECT_FALSE(request.mode);
    EXPECT_FALSE(request.songs);
    EXPECT_FALSE(request.song);
    EXPECT_EQ(request.screen, "play");
    EXPECT_FLOAT_EQ(request.from, 14.0f);
    EXPECT_EQ(request.width, 1280u);
    EXPECT_EQ(request.height, 720u);
    EXPECT_EQ(request.fps, 30u);
    EXPECT_FLOAT_EQ(request.seconds, 5.0f);
    EXPECT_FALSE(request.autopilot);
}

TEST(LaunchRequest, ReadsEveryGivenValue) {
    // Mixes the forms --name=value and --name value on purpose. The word -x after --song is a
    // value although it starts with a dash, the size may be written with a capital X, 0.1 is the
    // lowest length the table allows, and a flag may be given an explicit YES.
    LaunchRequest request = request_for(
        {"--assets=/a", "--save-dir",     "/s",      "--character",  "mira",     "--mode",
         "piano",       "--songs",        "/extra",  "--screenshot", "shot.png", "--record",
         "clips",       "--song",         "-x",      "--screen",     "results",  "--from",
         "2.5",         "--size",         "640X360", "--fps",        "20",       "--seconds",
         "0.1",         "--autopilot=YES"});
    EXPECT_EQ(request.assets, "/a");
    EXPECT_EQ(request.save_dir, "/s");
    EXPECT_EQ(request.character, "mira");
    EXPECT_EQ(request.mode, SongMode::Piano);
    EXPECT_EQ(request.songs, std::filesystem::path("/extra"));
    EXPECT_EQ(request.screenshot, std::filesystem::path("shot.png"));
    EXPECT_EQ(request.record, std::filesystem::path("clips"));
    EXPECT_EQ(request.song, "-x");
    EXPECT_EQ(request.screen, "results");
    EXPECT_FLOAT_EQ(request.from, 2.5f);
    EXPECT_EQ(request.width, 640u);
    EXPECT_EQ(request.height, 360u);
    EXPECT_EQ(request.fps, 20u);
    EXPECT_FLOAT_EQ(request.seconds, 0.1f);
    EXPECT_TRUE(request.autopilot);
    EXPECT_TRUE(request.headless());
}

TEST(LaunchRequest, LanesModeIsNotPiano) {
    LaunchRequest request = request_for({"--mode", "lanes"});
    EXPECT_EQ(request.mode, SongMode::Lanes);
}

// Runs the start-up with captured streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The run leaves the position behind the text it wrote, so the file is rewound before reading.
// Closing it here also deletes it, since it comes from tmpfile; a stream can therefore be drained
// just once.
std::string drain(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    return text;
}

Outcome run(std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = launch(args, out, err);
    return {status, drain(out), drain(err)};
}

TEST(Launch, MalformedCommandLinesPrintOneLineAndFail) {
    // Values just outside the declared ranges (0 and 61 for 1 to 60, 3601 for 0 to 3600), a choice
    // in the wrong case, a value given to a flag, an option given twice, and words that belong to
    // no option. The last case puts a destructive flag before an unknown one and must still end in
    // the error line alone.
    const std::vector<std::vector<std::string>> cases = {
        {"--fps"},
        {"--fps", "0"},
        {"--fps", "61"},
        {"--seconds", "0.05"},
        {"--from", "3601"},
        {"--mode", "PIANO"},
        {"--size", "1280*720"},
        {"--help=1"},
        {"--nope"},
        {"-x"},
        {""},
        {"stray"},
        {"--fps", "30", "--fps", "30"},
        {"--reset-all", "--bogus"},
    };
    for (const auto& args : cases) {
        Outcome outcome = run(args);
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // prefix test.
        EXPECT_EQ(outcome.err.rfind("command line: ", 0), 0u) << outcome.err;
        // The first line break must be the last character, which means exactly one finished line.
        // For empty text both sides would be npos, so it is the prefix check above that rules out
        // silence.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    // The option that follows is not swallowed as the missing value, unlike the single-dash word
    // after --song above.
    EXPECT_EQ(run({"--fps", "--seconds", "2"}).err, "command line: --fps needs a value\n");
}

TEST(Launch, FoldersThatAreNotThereAreSaidOnceAndTheRunGoesOn) {
    velorin::testing::TempDir temp;
    const std::string shot = (temp.path() / "title.png").string();
    // The save folder lies inside the temporary one, so the run leaves the player's own settings
    // and scores alone.
    const std::string save = (temp.path() / "save").string();
    const std::string assets = (temp.path() / "no-assets").string();
    const std::string songs = (temp.path() / "no-songs").string();
    Outcome missing = run({"--assets", assets, "--songs", songs, "--save-dir", save, "--screen",
                           "title", "--screenshot", shot});
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_NE(missing.err.find("Warning: the assets folder " + assets +
                               " is not there; going on without it\n"),
              std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("Warning: the songs folder " + songs +
                               " is not there; going on without it\n"),
              std::string::npos)
        << missing.err;
    EXPECT_TRUE(std::filesystem::exists(shot));

    // The temporary folder serves as the songs folder: it exists but holds no song, and that alone
    // must not bring a warning.
    Outcome present =
        run({"--assets", VELORIN_SOURCE_DIR "/assets", "--songs", temp.path().string(),
             "--save-dir", save, "--screen", "title", "--screenshot", shot});
    EXPECT_EQ(present.status, 0) << present.err;
    EXPECT_EQ(present.err.find("Warning"), std::string::npos) << present.err;
}

TEST(Launch, HelpAndDeclarationGoToStandardOutput) {
    auto table = options();
    ASSERT_TRUE(table);
    for (const char* flag : {"--help", "-h"}) {
        // A valid option in front does not keep the help flag from taking effect.
        Outcome outcome = run({"--fps", "12", flag});
        EXPECT_EQ(outcome.status, 0);
        // The table's help text ends without a line break; launch adds it.
        EXPECT_EQ(outcome.out, table->help() + "\n");
        EXPECT_EQ(outcome.err, "");
    }
    Outcome outcome = run({"--print-runspec"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, table->declaration() + "\n");
    EXPECT_EQ(outcome.err, "");
}

TEST(Launch, AStreamThatRefusesWritesEndsWithStatusOneNotACrash) {
    // /dev/full accepts the open and fails every write.
    struct Case {
        std::vector<std::string> args;
        bool full_out;    // else standard error is the full one
        std::string err;  // expected on the working stream ("" when it is the full one)
    };
    const Case cases[] = {
        {{"--help"}, true, "cannot write to standard output: No space left on device\n"},
        {{"--print-runspec"}, true, "cannot write to standard output: No space left on device\n"},
        {{"--bogus"}, false, ""},
        {{"--fps", "0", "--reset-all"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Text this short can wait in the stream's buffer and fail only when flushed, so launch
        // has to notice a failed flush as well as a failed write.
        std::FILE* full = std::fopen("/dev/full", "w");
        if (full == nullptr) GTEST_SKIP() << "no /dev/full";
        std::FILE* working = std::tmpfile();
        int status = c.full_out ? launch(c.args, full, working) : launch(c.args, working, full);
        std::fclose(full);
        EXPECT_EQ(status, 1);
        // With standard error full, the message is not diverted to standard output: the working
        // stream stays empty.
        EXPECT_EQ(drain(working), c.err);
    }
}

}  // namespace
}  // namespace velorin
