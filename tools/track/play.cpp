// velorin-track play FILE: plays a song through the game's audio facade on
// the default output device, following its jumps, with an updating status
// line; --capture writes what reached the output mix into a WAV file.
#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/decode/wav_bytes.hpp"
#include "command_line.hpp"
#include "commands.hpp"
#include "game/audio/audio.hpp"
#include "game/import/song_program.hpp"
#include "io/escape.hpp"
#include "io/propagate.hpp"
#include "options/options.hpp"
#include "song_params.hpp"
#include "store/files.hpp"

namespace velorin::track_tool {

namespace {

// Shared by the signal handler, which sets it, and the loops of run_play, which poll it. It is
// never reset, so one Ctrl+C ends whichever stage is running and also decides the exit code.
std::atomic<bool> interrupted{false};

// How long the output keeps running after the end of the music has been
// mixed: longer than the converter's delay and the device buffer.
constexpr auto drain_time = std::chrono::milliseconds(100);

// A signal handler may do very little, so this one only stores the flag; files and the device are
// dealt with by run_play once a loop has seen it.
void on_interrupt(int) {
    interrupted.store(true);
}

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> play_options() {
    cli::OptionsBuilder builder("velorin-track play");
    builder.about(
        "Play a song (a track document, a MIDI file or an audio recording) through the game's "
        "audio on the default output "
        "device, following its jumps. Prints \"rendering N%\" while the song renders, then one "
        "updating "
        "status line \"{song} {clock} s\" on standard error. Stops at the end of the music, after "
        "--seconds, or on Ctrl+C.");
    builder.option(OptionSpec("song", cli::Kind::text())
                       .value_name("NAME")
                       .help_text("The song to start with (default: the entry song)"));
    builder.option(OptionSpec("from", cli::Kind::number(0, 86400))
                       .value_name("SECONDS")
                       .help_text("Start this many seconds into the song"));
    // Zero is allowed: the playback loop checks the limit after its first update, so "--seconds 0"
    // stops after one pass.
    builder.option(OptionSpec("seconds", cli::Kind::number(0, 86400))
                       .value_name("N")
                       .help_text("Stop after this many seconds of playback"));
    builder.option(OptionSpec("param", cli::Kind::text())
                       .value_name("NAME=VALUE")
                       .set_repeatable()
                       .help_text("A game parameter value; overrides the song's default"));
    builder.option(OptionSpec("capture", cli::Kind::path())
                       .in_scope(cli::Scope::native_only)
                       .value_name("OUT.wav")
                       .help_text("Write the output mix (48000 Hz stereo float, after the master "
                                  "gain) to this file"));
    cli::PositionalSpec file("file");
    file.help = "The song file to play (.track, .mid/.midi, .ogg/.mp3/.wav/.flac)";
    builder.positional(std::move(file));
    return builder.build();
}

// Written to "{path}.tmp", flushed and renamed over the target by the
// store's atomic write.
[[nodiscard]] std::expected<void, std::string> write_capture(const std::filesystem::path& path,
                                                             const std::vector<float>& samples) {
    // The samples are interleaved stereo, hence the 2 channels, and the rate written is that of
    // the output mix rather than that of the song render.
    auto wav = float_wav_bytes(samples, 2, static_cast<int>(output_rate));
    if (!wav) return std::unexpected(wav.error().display());
    auto written = files::write(path, *wav);
    if (!written) return std::unexpected(written.error().display());
    return {};
}

}  // namespace

int run_play(Args args) {
    auto values = parse_command("play", play_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "play", "give exactly one song file");
    if (!single) return 1;
    ParamValues game_values;
    for (const cli::Value& given : values->given("param")) {
        const std::string* text = given.get_if<std::string>();
        if (!text) continue;
        auto param = parse_param(*text);
        if (!param) {
            print_error(fmt::format("velorin-track play: {}", param.error()));
            return 1;
        }
        // A repeated name keeps its last value: "--param a=1 --param a=2" plays with a at 2.
        game_values.insert_or_assign(param->first, param->second);
    }
    const std::string& file = *single;
    auto loaded = song_program_of(file, std::nullopt);
    if (!loaded) {
        print_error(fmt::format("{}: {}", file, loaded.error().display()));
        return 1;
    }
    if (const auto song = values->text("song")) {
        // The name is checked before it becomes the entry, because entry_song, the parameter check
        // and the start beat below all go by loaded->entry.
        if (!loaded->resolve_song(*song)) {
            print_error(fmt::format("{}: unknown song '{}'", file, *song));
            return 1;
        }
        loaded->entry = *song;
    }
    // This refers into the loaded program, so it may be used only until the program is moved into
    // the shared pointer below.
    const Song& entry = loaded->entry_song();
    // Parameters are checked against the starting song alone; one that only a song reached by a
    // later jump reads is refused as unknown.
    if (auto known = check_params(*loaded, loaded->entry, entry, game_values); !known) {
        print_error(fmt::format("velorin-track play: {}", known.error()));
        return 1;
    }
    float start_beat = 0.0f;
    if (const auto from = values->number64("from")) {
        const float length = loaded->song_length(loaded->entry).value_or(0.0f);
        // The option is in seconds but prepare takes a beat, so the song's tempo converts it: at a
        // steady 120 beats per minute, "--from 10" would give beat 20. A song with no known length
        // is resolved with length 0.
        start_beat = static_cast<float>(entry.tempo.resolve(std::nullopt, length).beat_at(*from));
    }

    // The device is opened only after the file, song and parameters have passed their checks, so
    // those mistakes are reported on a machine without sound as well.
    auto system = SoundSystem::try_new();
    if (!system) {
        fmt::print(stderr, "no audio device: {}\n", system.error().detail);
        return 1;
    }
    Audio audio(std::move(*system), 1.0f);
    // The values are set before prepare and start, so they are in place before the song is
    // rendered or heard.
    audio.player().set_game_values(game_values);
    // From here the program is shared and const; loaded has been moved from, and neither it nor
    // entry may be read again.
    const auto program = std::make_shared<const SongProgram>(std::move(*loaded));
    audio.prepare(file, program, start_beat);

    // Until this line Ctrl+C ends the process in the default way. It is installed before the wait
    // so that a long render can be broken off too.
    std::signal(SIGINT, on_interrupt);
    // No percentage equals -1, so the first poll prints even 0%. Later polls print only when the
    // whole number changes.
    int shown = -1;
    while (!audio.ready() && !interrupted.load()) {
        const int percent = static_cast<int>(audio.prepared()->fraction() * 100.0f);
        if (percent != shown) fmt::print(stderr, "rendering {}%\n", percent);
        shown = percent;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus signal number 2.
    if (interrupted.load()) return 130;
    // Ready means that preparation has ended, not that it worked, so the result has to be looked
    // at before starting.
    if (const auto& result = audio.prepared()->result(); !result) {
        print_error(fmt::format("{}: {}", file, result.error().display()));
        return 1;
    }
    // The fraction is cut to a whole number and polled every 50 ms, so the loop can end having
    // last shown 97% or so; this line closes the progress.
    fmt::print(stderr, "rendering 100%\n");

    const auto capture_path = values->path("capture");
    std::vector<float> captured;
    audio.feed_capture(capture_path.has_value(), captured);  // capture from the first sample on
    // A song that cannot start has said why on standard error.
    if (!audio.start() || !audio.playing()) return 1;
    const auto limit = values->number64("seconds");
    const auto started = std::chrono::steady_clock::now();
    std::string status;
    // Empty until the player first reports the end of the music, then the moment at which the loop
    // may stop.
    std::optional<std::chrono::steady_clock::time_point> drained_at;
    while (!interrupted.load()) {
        audio.update();
        // Captured samples are collected on every pass, right after the update and before any of
        // the breaks below.
        audio.feed_capture(capture_path.has_value(), captured);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Control characters in a song name are escaped so that they cannot disturb the status
        // line, which is redrawn in place.
        const std::string line = fmt::format(
            "{} {:.1f} s", io::escape_controls(audio.player().current_song().value_or("")),
            audio.position(0.0f));
        if (line != status) {
            // The carriage return goes back to the start of the line and the escape sequence
            // clears the rest, so a shorter song name after a jump leaves no tail of the longer
            // one.
            fmt::print(stderr, "\r{}\x1b[K", line);
            status = line;
        }
        // The limit counts wall-clock time since the start, not the song's position: "--from 30
        // --seconds 10" stops near 40 s into a song without jumps.
        if (limit && elapsed >= *limit) break;
        // The end of the music has been mixed; what the converter and the
        // device buffer still hold is played (and captured) before stopping.
        if (audio.player().finished()) {
            // The deadline is set once. Setting it on each pass would push it 100 ms ahead every
            // time and the loop would never end; as it is, around ten more passes follow.
            if (!drained_at) drained_at = std::chrono::steady_clock::now() + drain_time;
            if (std::chrono::steady_clock::now() >= *drained_at) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fmt::print(stderr, "\n");
    // The last break or interrupt may come after a sleep, so what arrived since the previous pass
    // is fetched once more before the audio stops.
    audio.feed_capture(capture_path.has_value(), captured);
    audio.stop();
    // The capture is written after Ctrl+C as well, so a recording broken off by hand is kept. If
    // writing fails the exit code is 1, even for an interrupted run.
    if (capture_path) {
        if (auto written = write_capture(*capture_path, captured); !written) {
            print_error(fmt::format("velorin-track play: {}", written.error()));
            return 1;
        }
    }
    return interrupted.load() ? 130 : 0;
}

}  // namespace velorin::track_tool
