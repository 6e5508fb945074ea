// velorin-track render FILE -o OUT.wav: renders a song as the game would and
// writes the song mix into a 44100 Hz stereo float WAV file.
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <variant>

#include "audio/decode/decode.hpp"
#include "audio/decode/wav_bytes.hpp"
#include "audio/render/loudness_meter.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "command_line.hpp"
#include "commands.hpp"
#include "game/practice/speed.hpp"
#include "options/options.hpp"
#include "song/track/load/song_file.hpp"
#include "song/track/multisong/length_limit.hpp"
#include "song_params.hpp"
#include "store/files.hpp"

namespace velorin::track_tool {

namespace {

[[nodiscard]] std::expected<cli::Options, cli::DeclarationError> render_options() {
    cli::OptionsBuilder builder("velorin-track render");
    builder.about(
        "Render a song of a track document (or of a MIDI file, converted as the game converts it) "
        "the way the game renders it before playback, mix its layers with their initial volume and "
        "pan, and write a 44100 Hz stereo 32-bit float WAV file. Prints \"N layers, S s of audio, "
        "rendered in M ms\" and then \"loudness L LUFS, true peak P dBTP\" (the mix as written) "
        "on standard error.");
    builder.option(OptionSpec("output", cli::Kind::path())
                       .short_form('o')
                       .in_scope(cli::Scope::native_only)
                       .value_name("OUT.wav")
                       .help_text("The WAV file to write (replaced atomically)"));
    builder.option(OptionSpec("song", cli::Kind::text())
                       .value_name("NAME")
                       .help_text("The song to render (default: the entry song)"));
    builder.option(OptionSpec("normalize", cli::Kind::flag())
                       .help_text("Level the song as the game plays it: at -16 LUFS, its peaks "
                                  "held under -1 dBTP by a limiter (default: the song's own mix)"));
    builder.option(OptionSpec("param", cli::Kind::text())
                       .value_name("NAME=VALUE")
                       .set_repeatable()
                       .help_text("A game parameter value; overrides the song's default"));
    // Declared as text because parse_speed reads the factor and supplies the error message for a
    // bad one.
    builder.option(OptionSpec("speed", cli::Kind::text())
                       .value_name("FACTOR")
                       .help_text("Play every tempo this many times as fast, each note at its own "
                                  "pitch, as the game's practice does (0.25 to 4; default 1)"));
    cli::PositionalSpec file("file");
    file.help = "The track document (or .mid file) to render";
    builder.positional(std::move(file));
    return builder.build();
}

}  // namespace

int run_render(Args args) {
    auto values = parse_command("render", render_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "render", "give exactly one song file");
    if (!single) return 1;
    const auto output = values->path("output");
    // The parser treats --output as optional, so its absence is caught here, before the song is
    // loaded and rendered for nothing.
    if (!output) {
        fmt::print(stderr, "velorin-track render: no output file given (-o OUT.wav)\n");
        return 1;
    }
    // Without --speed the factor stays 1 and still goes through scale_speed, so there is one path
    // for both cases.
    float speed = 1.0f;
    if (const auto text = values->text("speed")) {
        auto read = parse_speed(*text);
        if (!read) {
            fmt::print(stderr, "velorin-track render: {}\n", read.error().display());
            return 1;
        }
        speed = *read;
    }
    SongRenderRequest request;
    for (const cli::Value& given : values->given("param")) {
        const std::string* text = given.get_if<std::string>();
        if (!text) continue;
        auto param = parse_param(*text);
        if (!param) {
            print_error(fmt::format("velorin-track render: {}", param.error()));
            return 1;
        }
        // As the values are assigned by name, a repeated --param keeps the last one given.
        request.game_values.insert_or_assign(param->first, param->second);
    }

    const std::string& file = *single;
    // The time printed at the end covers loading, scaling, rendering and mixing, but not encoding
    // or writing the WAV file.
    const auto started = std::chrono::steady_clock::now();
    auto program = load_song_file(file);
    if (!program) {
        print_error(fmt::format("{}: {}", file, program.error().display()));
        return 1;
    }
    // Scaling comes before the length check and the render, so both see the song as it will sound:
    // at speed 0.25 a 60 s song is checked as 240 s.
    scale_speed(*program, speed, false);
    // The entry song's name is filled in when --song is absent, so the checks below and
    // render_song work on the same name.
    request.song = values->text("song").value_or(program->entry);
    // A name that does not resolve skips both checks and goes on to render_song, whose error is
    // then the one reported. This block only adds checks that need the song itself.
    if (const Song* song = program->resolve_song(request.song)) {
        if (auto known = check_params(*program, request.song, *song, request.game_values); !known) {
            print_error(fmt::format("velorin-track render: {}", known.error()));
            return 1;
        }
        // Only the error matters here; the seconds are not used. A song over the length limit is
        // refused before the costly render begins.
        if (auto seconds = checked_song_seconds(*program, request.song); !seconds) {
            print_error(fmt::format("{}: {}", file, seconds.error().display()));
            return 1;
        }
    }
    // Levelling is part of the render request, so the mix below is already at its final level when
    // it is written and measured.
    request.level = values->flag("normalize");
    auto rendered = render_song(*program, request);
    if (!rendered) {
        print_error(fmt::format("{}: {}", file, rendered.error().display()));
        return 1;
    }
    // One frame count serves three uses: it is held to the request's own layer limit, sizes the
    // mix and gives the length printed at the end.
    auto frames = mix_frames(*rendered, request.limits.max_layer_frames);
    if (!frames) {
        print_error(fmt::format("{}: {}", file, frames.error().display()));
        return 1;
    }
    // The mix is interleaved stereo, two floats per frame, which is why the WAV call below names 2
    // channels.
    const std::vector<float> mix = mix_song(*rendered, *frames);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    auto wav = float_wav_bytes(mix, 2, static_cast<int>(audio_rate));
    if (!wav) {
        print_error(fmt::format("velorin-track render: {}", wav.error().display()));
        return 1;
    }
    // The file is written before the summary is printed, so the layer and loudness lines appear
    // only for a render that reached the disk.
    if (auto written = files::write(*output, *wav); !written) {
        // The store's message names the file it could not write.
        print_error(fmt::format("velorin-track render: {}", written.error().display()));
        return 1;
    }
    // Dividing as a double keeps the fraction: 463050 frames are 10.5 s, where whole numbers would
    // give 10.
    fmt::print(stderr, "{} layers, {:.1f} s of audio, rendered in {} ms\n", rendered->layers.size(),
               static_cast<double>(*frames) / 44100.0, elapsed.count());
    // Measured on the same samples that went into the file, so with --normalize the figures show
    // the levelled song. When there is no reading the line is left out and the command still
    // succeeds.
    if (const auto reading = measure_loudness(mix)) {
        fmt::print(stderr, "loudness {:.1f} LUFS, true peak {:.1f} dBTP\n", reading->integrated,
                   reading->true_peak);
    }
    return 0;
}

}  // namespace velorin::track_tool
