#pragma once
// The bookkeeping of a program while it plays: which song is current, how
// often each song was entered, which mid-song jumps were already taken, the
// random state of chance conditions, and the decisions of the jumps.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/effects/params.hpp"
#include "song/model/tempo.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

// A jump decided on: where to go, from which beat, at which tempo, through
// which transition.
struct DecidedJump {
    std::string target;
    float skip = 0.0f;           // beat of the target where playback starts
    std::optional<float> tempo;  // bpm the target starts at; none: its own tempo
    std::optional<JumpTransition> transition;
};

// A mid-song jump decided on, with the beat it was set to fire at.
struct DecidedMidJump {
    DecidedJump jump;
    float trigger = 0.0f;  // beat of the song being left
};

// The end-of-song decision known before the end: the jump, or none.
struct ForeseenJump {
    std::optional<DecidedJump> jump;
};

struct Playback {
    static constexpr std::uint32_t initial_random = 0x2545f491u;

    std::shared_ptr<const SongProgram> program;
    std::string song;         // the current song
    std::vector<bool> taken;  // one per mid-song jump of the current song
    std::map<std::string, std::uint32_t, std::less<>> plays;  // entries per song
    std::uint32_t random = initial_random;

    // The next value of the xorshift32 generator in [0, 1).
    float next_random();
    // The same step on any state.
    static float next_random(std::uint32_t& state);

    // Whether a jump's condition holds: a parameter (game value, else the
    // song's default, else 0), "plays" (the count handed in) or "random".
    bool test_condition(const std::optional<JumpCondition>& condition, std::uint32_t plays_count,
                        const ParamValues& game_values, const ParamValues& song_defaults);

    // Entering `song`: it becomes current, its taken flags clear and its seed,
    // when it sets one, replaces the random state. False for an unknown song.
    bool record_entry(const std::string& song);

    // The end-of-song jump: counts this play of the current song, then the
    // first jump whose condition holds; none when its target does not exist.
    // `tempo` is the current song's, `end_beat` its length.
    std::optional<DecidedJump> decide_jump(const Tempo& tempo, float end_beat,
                                           const ParamValues& game_values,
                                           const ParamValues& song_defaults);

    // What decide_jump would decide at the end of the current song, when
    // that is certain now: no parameter condition is reached on the way to
    // the chosen jump (game values may change), and a chance condition only
    // when no mid-song jump that can still fire has a chance condition that
    // would draw first. Nothing when it is not certain yet. Changes nothing:
    // the count and the draw happen when decide_jump runs at the end.
    std::optional<ForeseenJump> foresee_jump(const Tempo& tempo, float end_beat) const;

    // The first mid-song jump not taken yet whose trigger beat has been
    // reached; each one reached is marked taken whether or not it fires. A
    // trigger before `horizon` is reached at `ahead`, a later one at `now`
    // (the song's end decides those); with `ahead` = `now` that is plain
    // "the beat has reached it".
    std::optional<DecidedMidJump> take_mid_jump(double now, double ahead, double horizon,
                                                const Tempo& tempo, const ParamValues& game_values,
                                                const ParamValues& song_defaults);
    std::optional<DecidedMidJump> take_mid_jump(double beat, const Tempo& tempo,
                                                const ParamValues& game_values,
                                                const ParamValues& song_defaults) {
        return take_mid_jump(beat, beat, 0.0, tempo, game_values, song_defaults);
    }
};

// The bpm a jump's tempo option asks for at `beat` of the song being left.
std::optional<float> jump_tempo(const std::optional<JumpTempo>& option, const Tempo& tempo,
                                double beat);

}  // namespace velorin
