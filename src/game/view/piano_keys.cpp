#include "game/view/piano_keys.hpp"

#include "game/piano/piano_play.hpp"

namespace velorin {

PianoKeysView piano_keys_view(const PianoPlay& piano, KeyLabels labels) {
    const ComputerKeys& computer = piano.computer_keys();
    PianoKeysView view;
    view.keys.resize(piano_keys);
    for (std::uint32_t key = 0; key < piano_keys; ++key) {
        PianoKeyFace& face = view.keys[key];
        face.down = piano.down(key);
        const std::int32_t pitch = piano.base() + static_cast<std::int32_t>(key);
        // Semitones above the C at or below it (pitch 3 is a C).
        const auto degree = static_cast<std::uint32_t>(((pitch - 3) % 12 + 12) % 12);
        const bool c = degree == 0;
        if (labels == KeyLabels::letters) {
            face.letter = computer.letter(key);
            if (c) face.note = note_name(pitch);
        } else if (labels == KeyLabels::notes && !is_black(degree)) {
            face.note = note_name(pitch);
        }
    }
    if (!computer.reaches_all()) view.window = computer.window();
    return view;
}

}  // namespace velorin
