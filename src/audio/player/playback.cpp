/*
 * Decides where a program goes next and keeps the play counts, taken flags and random state those
 * decisions read. record_entry comes first for a song, since it sizes the flags take_mid_jump
 * walks. After that mid-song jumps are polled by beat, while decide_jump belongs once at each
 * ending because it counts a play.
 */
#include "audio/player/playback.hpp"

namespace velorin {

namespace {

float parameter(const ParamValues& game_values, const ParamValues& song_defaults,
                std::string_view name) {
    if (auto found = game_values.find(name); found != game_values.end()) return found->second;
    if (auto found = song_defaults.find(name); found != song_defaults.end()) return found->second;
    return 0.0f;
}

}  // namespace

// Each call advances the state by one step and scales it by 2^-32, so a state of 0x80000000 gives
// 0.5. The draws therefore depend on the order in which conditions are tested.
float Playback::next_random() {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return static_cast<float>(static_cast<double>(random) * 0x1p-32);
}

bool Playback::test_condition(const std::optional<JumpCondition>& condition,
                              std::uint32_t plays_count, const ParamValues& game_values,
                              const ParamValues& song_defaults) {
    if (!condition) return true;
    float value = 0.0f;
    if (condition->source == "plays") {
        value = static_cast<float>(plays_count);
    } else if (condition->source == "random") {
        value = next_random();
    } else {
        value = parameter(game_values, song_defaults, condition->source);
    }
    return condition->holds(value);
}

bool Playback::record_entry(const std::string& name) {
    const Song* entered = program->resolve_song(name);
    if (!entered) return false;
    song = name;
    taken.assign(entered->timed_jumps.size(), false);
    // A song without a seed goes on with the random state left by the song before.
    if (entered->seed) random = static_cast<std::uint32_t>(*entered->seed);
    return true;
}

std::optional<float> jump_tempo(const std::optional<JumpTempo>& option, const Tempo& tempo,
                                double beat) {
    if (!option) return std::nullopt;
    if (option->kind == JumpTempo::Kind::Absolute) return option->value;
    // A relative tempo scales the bpm at the beat being left: 1.5 at 120 bpm gives 180.
    return static_cast<float>(option->value * tempo.bpm_at(beat));
}

std::optional<DecidedJump> Playback::decide_jump(const Tempo& tempo, float end_beat,
                                                 const ParamValues& game_values,
                                                 const ParamValues& song_defaults) {
    const Song* current = program->resolve_song(song);
    if (!current) return std::nullopt;
    // Counted before the conditions run, so a "plays" condition sees 1 at the end of the first
    // play.
    const std::uint32_t count = ++plays[song];
    for (const Jump& jump : current->jumps) {
        if (!test_condition(jump.condition, count, game_values, song_defaults)) continue;
        // A missing target ends the search without trying later jumps, whereas take_mid_jump moves
        // on to the next one.
        if (!program->resolve_song(jump.target)) return std::nullopt;
        return DecidedJump{jump.target, jump.skip.value_or(0.0f),
                           jump_tempo(jump.tempo, tempo, end_beat), jump.transition};
    }
    return std::nullopt;
}

std::optional<DecidedJump> Playback::take_mid_jump(double beat, const Tempo& tempo,
                                                   const ParamValues& game_values,
                                                   const ParamValues& song_defaults) {
    const Song* current = program->resolve_song(song);
    if (!current) return std::nullopt;
    // Read without counting, so this is 0 during a song's first play.
    const std::uint32_t count = plays[song];
    for (std::size_t i = 0; i < current->timed_jumps.size() && i < taken.size(); ++i) {
        if (taken[i]) continue;
        const JumpAt& timed = current->timed_jumps[i];
        const auto trigger = timed.at.beat_in(current->markers);
        if (!trigger || beat < *trigger) continue;
        // Marked before the condition is tested, so a jump that fails at its beat is not tried
        // again on the next poll, only after the song is entered anew.
        taken[i] = true;
        if (!test_condition(timed.jump.condition, count, game_values, song_defaults)) continue;
        if (!program->resolve_song(timed.jump.target)) continue;
        return DecidedJump{timed.jump.target, timed.jump.skip.value_or(0.0f),
                           jump_tempo(timed.jump.tempo, tempo, *trigger), timed.jump.transition};
    }
    return std::nullopt;
}

}  // namespace velorin
