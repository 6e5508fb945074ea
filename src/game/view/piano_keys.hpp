#pragma once
// What the on-screen piano's keys show: the computer key that plays each of
// them, the note names, which keys are down and the window of the keyboard
// that the computer keys reach.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/piano/computer_keys.hpp"
#include "store/settings.hpp"

namespace velorin {

class PianoPlay;

struct PianoKeyFace {
    std::string_view letter;  // the computer key that plays it; empty for none
    std::string note;         // its note name with the octave ("C4"); empty for none
    bool down = false;
};

struct PianoKeysView {
    std::vector<PianoKeyFace> keys;  // one per key of the keyboard, from the lowest
    // The keys the computer keyboard reaches, when it does not reach them all.
    std::optional<KeyWindow> window;
};

// Letters label the keys the computer keyboard reaches and name every C;
// notes name every white key; off shows no labels. The window shows in every
// case.
PianoKeysView piano_keys_view(const PianoPlay& piano, KeyLabels labels);

}  // namespace velorin
