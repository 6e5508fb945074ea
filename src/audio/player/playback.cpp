/*
 * Decides which song of a program follows the current one, both at its end and at beats inside it.
 * Entering a song renews the flags that mid-song decisions use up, while the play counts carry
 * over from song to song, and so does the random state unless the song sets a seed. decide_jump
 * and take_mid_jump change that state; foresee_jump works on copies, so that looking ahead leaves
 * the later decision as it was. The order of calls matters, because each chance condition tested
 * moves the shared random state one step.
 */
#include "audio/player/playback.hpp"

namespace velorin {

namespace {

// A game value hides the song's default even when it is 0, because the test is whether the name is
// present.
float parameter(const ParamValues& game_values, const ParamValues& song_defaults,
                std::string_view name) {
    if (auto found = game_values.find(name); found != game_values.end()) return found->second;
    if (auto found = song_defaults.find(name); found != song_defaults.end()) return found->second;
    return 0.0f;
}

}  // namespace

float Playback::next_random(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The scaling by 2^-32 is done in double, which holds all 32 bits exactly: a state of
    // 0x80000000 gives 0.5.
    return static_cast<float>(static_cast<double>(state) * 0x1p-32);
}

float Playback::next_random() {
    return next_random(random);
}

bool Playback::test_condition(const std::optional<JumpCondition>& condition,
                              std::uint32_t plays_count, const ParamValues& game_values,
                              const ParamValues& song_defaults) {
    if (!condition) return true;
    float value = 0.0f;
    if (condition->source == "plays") {
        value = static_cast<float>(plays_count);
    } else if (condition->source == "random") {
        // The draw moves the shared state whether or not the condition then holds, so testing the
        // same jump twice compares two different values.
        value = next_random();
    } else {
        value = parameter(game_values, song_defaults, condition->source);
    }
    return condition->holds(value);
}

bool Playback::record_entry(const std::string& name) {
    const Song* entered = program->resolve_song(name);
    // An unknown name returns before anything is changed, so the current song and its flags stay
    // valid.
    if (!entered) return false;
    song = name;
    // Index i here stands for index i of timed_jumps; take_mid_jump and foresee_jump rely on that.
    taken.assign(entered->timed_jumps.size(), false);
    // Entering a seeded song again replays the same sequence of draws.
    if (entered->seed) random = static_cast<std::uint32_t>(*entered->seed);
    return true;
}

std::optional<float> jump_tempo(const std::optional<JumpTempo>& option, const Tempo& tempo,
                                double beat) {
    if (!option) return std::nullopt;
    if (option->kind == JumpTempo::Kind::Absolute) return option->value;
    // Any other kind is a factor on the tempo at that beat: 0.5 where the song runs at 120 bpm
    // gives 60.
    return static_cast<float>(option->value * tempo.bpm_at(beat));
}

std::optional<DecidedJump> Playback::decide_jump(const Tempo& tempo, float end_beat,
                                                 const ParamValues& game_values,
                                                 const ParamValues& song_defaults) {
    const Song* current = program->resolve_song(song);
    if (!current) return std::nullopt;
    // Raised before the conditions are tested, so a "plays" condition sees 1 at the end of the
    // first play. It counts even when no jump is chosen.
    const std::uint32_t count = ++plays[song];
    for (const Jump& jump : current->jumps) {
        if (!test_condition(jump.condition, count, game_values, song_defaults)) continue;
        // The first jump that holds settles the matter: with an unknown target, later jumps are
        // not tried.
        if (!program->resolve_song(jump.target)) return std::nullopt;
        return DecidedJump{jump.target, jump.skip.value_or(0.0f),
                           jump_tempo(jump.tempo, tempo, end_beat), jump.transition};
    }
    return std::nullopt;
}

std::optional<ForeseenJump> Playback::foresee_jump(const Tempo& tempo, float end_beat) const {
    const Song* current = program->resolve_song(song);
    if (!current) return std::nullopt;
    // A mid-song jump left to fire with a chance condition draws before the end.
    bool draws_before = false;
    for (std::size_t i = 0; i < current->timed_jumps.size() && i < taken.size(); ++i) {
        const JumpAt& timed = current->timed_jumps[i];
        // A jump whose position gives no beat is left out, since take_mid_jump skips it before it
        // could draw.
        if (!taken[i] && timed.jump.condition && timed.jump.condition->source == "random" &&
            timed.at.beat_in(current->markers))
            draws_before = true;
    }
    const auto found = plays.find(song);
    // The count as decide_jump will see it after raising it, so a song not counted yet gives 1.
    const std::uint32_t count = (found != plays.end() ? found->second : 0) + 1;
    // Draws go to a copy, in the order decide_jump will make them.
    std::uint32_t state = random;
    for (const Jump& jump : current->jumps) {
        if (const auto& condition = jump.condition) {
            float value = 0.0f;
            if (condition->source == "plays") {
                value = static_cast<float>(count);
            } else if (condition->source == "random" && !draws_before) {
                value = next_random(state);
            } else {
                return std::nullopt;
            }
            if (!condition->holds(value)) continue;
        }
        // An empty ForeseenJump means it is certain that no jump comes; nullopt means it is still
        // open.
        if (!program->resolve_song(jump.target)) return ForeseenJump{};
        return ForeseenJump{DecidedJump{jump.target, jump.skip.value_or(0.0f),
                                        jump_tempo(jump.tempo, tempo, end_beat), jump.transition}};
    }
    return ForeseenJump{};
}

std::optional<DecidedMidJump> Playback::take_mid_jump(double now, double ahead, double horizon,
                                                      const Tempo& tempo,
                                                      const ParamValues& game_values,
                                                      const ParamValues& song_defaults) {
    const Song* current = program->resolve_song(song);
    if (!current) return std::nullopt;
    // Read without being raised: in a song's first play, before decide_jump has run, this is 0.
    const std::uint32_t count = plays[song];
    for (std::size_t i = 0; i < current->timed_jumps.size() && i < taken.size(); ++i) {
        if (taken[i]) continue;
        const JumpAt& timed = current->timed_jumps[i];
        const auto trigger = timed.at.beat_in(current->markers);
        if (!trigger) continue;
        // With horizon 32, now 14 and ahead 17, a trigger at 16 is reached already, while one at
        // 40 waits until now is 40.
        const double reached = *trigger < horizon ? ahead : now;
        if (reached < *trigger) continue;
        // Marked before the condition is tested, so that a chance condition draws once per entry
        // and not again on each call.
        taken[i] = true;
        if (!test_condition(timed.jump.condition, count, game_values, song_defaults)) continue;
        if (!program->resolve_song(timed.jump.target)) continue;
        // Returns at the first jump that fires; others reached as well keep their flags clear for
        // the next call.
        return DecidedMidJump{
            DecidedJump{timed.jump.target, timed.jump.skip.value_or(0.0f),
                        jump_tempo(timed.jump.tempo, tempo, *trigger), timed.jump.transition},
            *trigger};
    }
    return std::nullopt;
}

}  // namespace velorin
