/*
 * Builds the faces of the on-screen keyboard: key_faces labels every key as unpressed, and
 * piano_keys_view then marks those that the piano run reports as down.
 */
#include "game/view/piano_keys.hpp"

#include "game/piano/piano_play.hpp"

namespace velorin {

PianoKeysView key_faces(const ComputerKeys& keys, std::int32_t base, KeyLabels labels) {
    PianoKeysView view;
    view.keys.resize(keys.key_count());
    for (std::uint32_t key = 0; key < keys.key_count(); ++key) {
        PianoKeyFace& face = view.keys[key];
        // Adding 12 after the first remainder keeps the degree within 0..11 for pitches below 3
        // too: pitch 0 gives (-3 + 12) % 12 = 9.
        const std::int32_t pitch = base + static_cast<std::int32_t>(key);
        // Semitones above the C at or below it (pitch 3 is a C).
        const auto degree = static_cast<std::uint32_t>(((pitch - 3) % 12 + 12) % 12);
        if (labels == KeyLabels::letters) {
            face.letter = keys.letter(key);
            if (degree == 0) face.note = note_name(pitch);
        } else if (labels == KeyLabels::notes && !is_black(degree)) {
            face.note = note_name(pitch);
        }
    }
    if (!keys.reaches_all()) view.window = keys.window();
    return view;
}

PianoKeysView piano_keys_view(const PianoPlay& piano, KeyLabels labels) {
    PianoKeysView view = key_faces(piano.computer_keys(), piano.base(), labels);
    for (std::uint32_t key = 0; key < view.keys.size(); ++key)
        view.keys[key].down = piano.down(key);
    return view;
}

}  // namespace velorin
