/*
 * Works out facts about a song from its program or its file: the tempo range, a label for the
 * format, and the modification time. Each function stands alone and answers with a default when it
 * cannot tell.
 */
#include "game/songs/song_facts.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "game/chart/build.hpp"

namespace velorin::songs {

TempoRange tempo_range(const SongProgram& program) {
    const auto timing = entry_timing(program);
    if (!timing) return {};
    const Tempo& tempo = timing->tempo;
    double low = tempo.start_bpm();
    double high = low;
    // Leaves out values that are no usable tempo, so that one bad segment does not spoil the
    // range.
    const auto take = [&](double bpm) {
        if (!std::isfinite(bpm) || bpm <= 0) return;
        low = std::min(low, bpm);
        high = std::max(high, bpm);
    };
    if (const Tempo::Ramp* ramp = tempo.as_ramp()) {
        // The start is already counted, so only the other end is taken: where the ramp stops or
        // the song does, whichever comes first.
        take(tempo.bpm_at(std::min<double>(timing->length, ramp->length)));
    } else {
        for (const Segment& segment : tempo.segments()) {
            // Relies on the segments being in order of their start beat.
            if (segment.start_beat >= timing->length) break;
            take(segment.start_bpm);
            // The segment is cut at the end of the song: one from beat 8 with length 8 in a song
            // of 12 beats is read 4 beats in.
            take(segment.bpm_into(std::min(segment.length, timing->length - segment.start_beat)));
        }
    }
    // The start tempo did not pass through take, so a start of zero or below is caught here.
    if (!std::isfinite(low) || low <= 0) return {};
    return {static_cast<float>(low), static_cast<float>(high)};
}

std::string_view format_label(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".track") return "Track";
    if (extension == ".mid" || extension == ".midi") return "MIDI";
    if (extension == ".ogg") return "OGG";
    if (extension == ".mp3") return "MP3";
    if (extension == ".wav") return "WAV";
    if (extension == ".flac") return "FLAC";
    return "Song";
}

std::int64_t modified_seconds(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return static_cast<std::int64_t>(info.st_mtime);
}

}  // namespace velorin::songs
