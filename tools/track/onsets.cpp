// velorin-track onsets FILE: prints the onsets the game finds in an audio
// recording, in the onset cache file's own text.
#include "audio/analysis/onsets.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "audio/decode/decode.hpp"
#include "command_line.hpp"
#include "commands.hpp"
#include "game/import/analysis.hpp"
#include "game/import/onset_cache.hpp"
#include "options/options.hpp"

namespace velorin::track_tool {

namespace {

// Gaps past this merge every onset of any recording into a handful.
constexpr double max_min_gap = 60.0;

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> onsets_options() {
    cli::OptionsBuilder builder("velorin-track onsets");
    builder.about(
        "Print the onsets the game finds in an audio recording (Ogg, MP3, WAV or FLAC) in the "
        "onset "
        "cache file's own text: \"onsets 1\", \"length\" (seconds), then one \"TIME PITCH "
        "STRENGTH\" "
        "line per onset (pitch in semitones from 440 Hz). States \"onsets: from cache\" or "
        "\"onsets: analysed in M ms\" on standard error.");
    builder.option(
        OptionSpec("cache", cli::Kind::path())
            .in_scope(cli::Scope::native_only)
            .value_name("DIR")
            .help_text("Onset cache folder to use and refresh, as the game's onset-cache"));
    // The kind carries the range, 0 to max_min_gap, so run_onsets does no range check of its own
    // before narrowing the value to float.
    builder.option(OptionSpec("min-gap", cli::Kind::number(0.0, max_min_gap))
                       .value_name("SECONDS")
                       .help_text("Merge onsets closer than this (default: the game's 0.12); not "
                                  "with --cache, whose files hold the game's gap"));
    cli::PositionalSpec file("file");
    file.help = "The audio recording to analyse";
    builder.positional(std::move(file));
    return builder.build();
}

}  // namespace

int run_onsets(Args args) {
    auto values = parse_command("onsets", onsets_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "onsets", "give exactly one audio file");
    if (!single) return 1;
    const std::string& file = *single;
    const std::optional<std::filesystem::path> cache = values->path("cache");
    const std::optional<double> min_gap = values->number64("min-gap");
    // The typed value is narrowed to float before the comparison: the double 0.12 and the float
    // nearest to 0.12 differ, so without the cast "--min-gap 0.12" would not count as the game's
    // gap. No --min-gap at all counts as the game's gap too.
    const bool game_gap = !min_gap || static_cast<float>(*min_gap) == recording::game_min_gap;
    // Only a differing gap conflicts with the cache: "--cache DIR --min-gap 0.12" goes through,
    // "--cache DIR --min-gap 0.2" ends here before any audio is read.
    if (cache && !game_gap) {
        fmt::print(stderr,
                   "velorin-track onsets: --cache holds onsets at the game's gap of {} s; give "
                   "--min-gap or --cache, not both (see --help)\n",
                   recording::game_min_gap);
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    // A default-made expected holds an empty Analysis and counts as success, so each branch below
    // has to assign it, on failure as well.
    std::expected<recording::Analysis, GameError> analysis;
    // Only analyze is given a pointer to this, so a run with its own gap keeps Decoded and is
    // reported as analysed.
    recording::AnalysisSource source = recording::AnalysisSource::Decoded;
    if (game_gap) {
        analysis = recording::analyze(file, cache, &source);
    } else {
        // A gap of the caller's own goes around analyze and the cache: the file is decoded here
        // and the samples are analysed directly. A decoding error is wrapped as a GameError so
        // that both branches share the report below.
        auto samples = decode(file);
        if (samples) {
            analysis = recording::analysis_of(*samples, static_cast<float>(*min_gap));
        } else {
            analysis = std::unexpected(GameError(samples.error()));
        }
    }
    if (!analysis) {
        print_error(fmt::format("{}: {}", file, analysis.error().display()));
        return 1;
    }
    // The time is taken before printing, so a slow terminal or pipe does not count towards the
    // analysis.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // The onset text alone goes to standard output and the remark about its source to standard
    // error, so redirecting the output gives just the cache text.
    std::fputs(recording::cache_text(*analysis).c_str(), stdout);
    if (source == recording::AnalysisSource::Cache) {
        fmt::print(stderr, "onsets: from cache\n");
    } else {
        fmt::print(stderr, "onsets: analysed in {} ms\n", elapsed.count());
    }
    return 0;
}

}  // namespace velorin::track_tool
