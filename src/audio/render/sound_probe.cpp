/*
 * Measures how loud a single sound plays by writing a small track document around it as text and
 * sending that through the ordinary loading, rendering and mixing path. Any step that fails turns
 * into an empty result, without an error message. The list of bank sounds comes from loading the
 * same imports, so both work from the same banks.
 */
#include "audio/render/sound_probe.hpp"

#include <fmt/format.h>

#include <cmath>

#include "audio/render/loudness_meter.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

constexpr const char* kPhraseSource = "phrase.track";
constexpr const char* kBanks = "@import std:instruments\n@import std:drums-soft\n";

// C4 E4 G4 C5 G4 E4 C4 G3, in steps from A4.
constexpr float kPhrasePitches[] = {-9, -5, -2, 3, -2, -5, -9, -14};

// The phrase is mixed this much quieter, so that no sound reaches the mix's
// soft clip, and raised back before it is measured.
constexpr float kMeasuringMaster = 1.0f / 64.0f;

std::optional<SongProgram> load(const std::string& text) {
    const NamedSource sources[] = {{kPhraseSource, text}};
    auto program = SongProgram::from_sources(kPhraseSource, sources);
    if (!program) return std::nullopt;
    return std::move(*program);
}

}  // namespace

std::string reference_phrase(std::string_view sound, bool percussion) {
    std::string text = kBanks;
    // The notes end by beat 16 and the length is 17, so the measured mix runs 8.5 seconds at tempo
    // 120, the last half second holding only what still rings.
    text += "\n# Songs\n\n## phrase\ntempo 120\nlength 17\nlayer phrase\n\n# Layers\n\n## phrase\n";
    if (percussion) {
        for (int beat = 0; beat < 16; ++beat)
            text += fmt::format("{} {} 0 0.25 volume {}\n", sound, beat, reference_phrase_volume);
        return text;
    }
    for (std::size_t i = 0; i < std::size(kPhrasePitches); ++i) {
        // Note i starts at beat 2i and lasts 2 beats, so the notes join without gaps: the last
        // one, i = 7, runs from beat 14 to 16.
        text += fmt::format("{} {} {} 2 volume {}\n", sound, 2 * i, kPhrasePitches[i],
                            reference_phrase_volume);
    }
    return text;
}

std::optional<double> reference_phrase_loudness(std::string_view sound, bool percussion) {
    const auto program = load(reference_phrase(sound, percussion));
    if (!program) return std::nullopt;
    SongRenderRequest request;
    request.song = "phrase";
    // The request leaves level off, since a levelled render would be pulled towards the target
    // loudness and hide the difference between sounds.
    auto rendered = render_song(*program, request);
    if (!rendered) return std::nullopt;
    auto frames = mix_frames(*rendered, request.limits.max_layer_frames);
    if (!frames) return std::nullopt;
    std::vector<float> mix = mix_song(*rendered, *frames, kMeasuringMaster);
    for (float& x : mix) x /= kMeasuringMaster;  // a power of two: exact
    const auto reading = measure_loudness(mix);
    // Silence has no finite integrated loudness, so it is reported as no reading.
    if (!reading || !std::isfinite(reading->integrated)) return std::nullopt;
    return reading->integrated;
}

std::vector<std::string> builtin_bank_sounds() {
    std::vector<std::string> names;
    // One song without layers is enough, because the program is only loaded and never rendered. A
    // failed load gives an empty list.
    const auto program = load(std::string(kBanks) + "\n# Songs\n\n## none\n");
    if (!program) return names;
    for (const auto& entry : program->document.sections.sounds.entries) names.push_back(entry.name);
    return names;
}

}  // namespace velorin
