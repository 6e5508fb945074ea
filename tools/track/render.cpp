// velorin-track render FILE -o OUT.wav: renders a song as the game would and
// writes the song mix into a 44100 Hz stereo float WAV file.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <set>
#include <system_error>
#include <variant>

#include <fmt/format.h>
#include <sndfile.h>

#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "command_line.hpp"
#include "song_params.hpp"
#include "commands.hpp"
#include "options/options.hpp"
#include "song/track/format/values.hpp"
#include "song/track/midi/convert.hpp"
#include "song/track/multisong/length_limit.hpp"

namespace velorin::track_tool {

namespace {

std::expected<cli::Options, cli::DeclarationError> render_options() {
    cli::OptionsBuilder builder("velorin-track render");
    builder.about(
        "Render a song of a track document (or of a MIDI file, converted as the game converts it) "
        "the way the game renders it before playback, mix its layers with their initial volume and "
        "pan, and write a 44100 Hz stereo 32-bit float WAV file. Prints \"N layers, S s of audio, "
        "rendered in M ms\" on standard error.");
    builder.option(OptionSpec("output", cli::Kind::path())
                       .short_form('o')
                       .in_scope(cli::Scope::native_only)
                       .value_name("OUT.wav")
                       .help_text("The WAV file to write (replaced atomically)"));
    builder.option(OptionSpec("song", cli::Kind::text())
                       .value_name("NAME")
                       .help_text("The song to render (default: the entry song)"));
    builder.option(OptionSpec("param", cli::Kind::text())
                       .value_name("NAME=VALUE")
                       .set_repeatable()
                       .help_text("A game parameter value; overrides the song's default"));
    cli::PositionalSpec file("file");
    file.help = "The track document (or .mid file) to render";
    builder.positional(std::move(file));
    return builder.build();
}

bool is_midi(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mid" || ext == ".midi";
}

std::expected<SongProgram, std::string> load(const std::string& file) {
    if (is_midi(file)) return midi::program(file);
    auto program = SongProgram::load(file);
    if (!program) return std::unexpected(program.error().display());
    return *std::move(program);
}

// Writes "{path}.tmp" and renames it over the target.
std::expected<void, std::string> write_wav(const std::filesystem::path& path, const std::vector<float>& samples) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) return std::unexpected(fmt::format("could not write '{}': {}", temporary.string(), sf_strerror(nullptr)));
    // The peak chunk carries the time of writing; without it the same song
    // always gives the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto frames = static_cast<sf_count_t>(samples.size() / 2);
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    const std::string failure = written == frames ? std::string() : sf_strerror(file);
    sf_close(file);
    std::error_code ec;
    if (!failure.empty()) {
        std::filesystem::remove(temporary, ec);
        return std::unexpected(fmt::format("could not write '{}': {}", temporary.string(), failure));
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return std::unexpected(fmt::format("could not write '{}': {}", path.string(), ec.message()));
    }
    return {};
}

}  // namespace

int run_render(Args args) {
    auto values = parse_command("render", render_options(), args);
    if (!values) return values.error();
    const std::string* single = single_file(*values, "render", "give exactly one song file");
    if (!single) return 1;
    const auto output = values->path("output");
    if (!output) {
        fmt::print(stderr, "velorin-track render: no output file given (-o OUT.wav)\n");
        return 1;
    }
    SongRenderRequest request;
    for (const cli::Value& given : values->given("param")) {
        const std::string* text = given.get_if<std::string>();
        if (!text) continue;
        auto param = parse_param(*text);
        if (!param) {
            fmt::print(stderr, "velorin-track render: {}\n", param.error());
            return 1;
        }
        request.game_values.insert_or_assign(param->first, param->second);
    }

    const std::string& file = *single;
    const auto started = std::chrono::steady_clock::now();
    auto program = load(file);
    if (!program) {
        fmt::print(stderr, "{}: {}\n", file, program.error());
        return 1;
    }
    request.song = values->text("song").value_or(program->entry);
    if (const Song* song = program->resolve_song(request.song)) {
        if (auto known = check_params(*program, request.song, *song, request.game_values); !known) {
            fmt::print(stderr, "velorin-track render: {}\n", known.error());
            return 1;
        }
        if (auto seconds = checked_song_seconds(*program, request.song); !seconds) {
            fmt::print(stderr, "{}: {}\n", file, seconds.error());
            return 1;
        }
    }
    auto rendered = render_song(*program, request);
    if (!rendered) {
        fmt::print(stderr, "{}: {}\n", file, rendered.error().display());
        return 1;
    }
    auto frames = mix_frames(*rendered, request.limits.max_layer_frames);
    if (!frames) {
        fmt::print(stderr, "{}: {}\n", file, frames.error());
        return 1;
    }
    const std::vector<float> mix = mix_song(*rendered, *frames);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (auto written = write_wav(*output, mix); !written) {
        fmt::print(stderr, "velorin-track render: {}\n", written.error());
        return 1;
    }
    fmt::print(stderr, "{} layers, {:.1f} s of audio, rendered in {} ms\n", rendered->layers.size(),
               static_cast<double>(*frames) / 44100.0, elapsed.count());
    return 0;
}

}  // namespace velorin::track_tool
