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

// The faces of a keyboard of `keys.key_count()` keys whose key 0 has pitch
// `base`, none of them down. Letters label the keys the computer keyboard
// reaches and name every C; notes name every white key; off shows no labels.
// The window shows in every case.
PianoKeysView key_faces(const ComputerKeys& keys, std::int32_t base, KeyLabels labels);
// The same for a piano run, with its keys that are down.
PianoKeysView piano_keys_view(const PianoPlay& piano, KeyLabels labels);

}  // namespace velorin
