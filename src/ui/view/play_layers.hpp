#pragma once
// The parts of the play picture that stay the same from frame to frame while
// the window size, the character and the kind of run do: the background with
// the empty track body (or, in piano mode, the key columns), each lane's
// glow and hit flash at full strength, and the character's half of the
// heads-up display. They are drawn once into pictures of their own and
// copied into every frame, which is several times cheaper than drawing their
// gradients again; the notes' gradient strips are kept here too. Used by the
// thread that draws.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "character/character.hpp"
#include "game/piano/keyboard.hpp"
#include "ui/art.hpp"
#include "ui/font.hpp"
#include "ui/frame.hpp"
#include "ui/image.hpp"
#include "ui/painter.hpp"
#include "ui/path.hpp"
#include "ui/view/note_strips.hpp"

namespace velorin::ui {

enum class TrackKind : std::uint8_t { lanes, piano };

class PlayLayers {
  public:
    explicit PlayLayers(Font font) : font_(std::move(font)) {}

    // Copies the background and the empty track of this picture into the
    // painter's canvas, drawing them first when anything they depend on
    // changed; `keys` is the keyboard's width in piano mode.
    void draw_base(Painter& painter, const Frame& frame, const CharacterArt& art,
                   const Character& character, TrackKind kind, std::uint32_t keys = piano_keys);

    // Lays the glow of a lane over the track at `strength` (0..1) of its full
    // opacity; only after `draw_base` for the same picture.
    void draw_lane_glow(Painter& painter, std::uint32_t lane, float strength) const;

    // Lays a lane's hit flash inside `shape` at `strength` of full opacity.
    void draw_flash(Painter& painter, std::uint32_t lane, const Path& shape, float strength) const;

    // The character's half of the heads-up display.
    void draw_hud_frame(Painter& painter) const;

    // The gradient strips the falling notes are filled from.
    NoteStrips& note_strips() { return note_strips_; }

  private:
    struct Key {
        Frame frame;
        const CharacterArt* art = nullptr;
        Layout layout;
        Theme theme;
        std::string name;
        TrackKind kind = TrackKind::lanes;
        std::uint32_t keys = piano_keys;

        bool operator==(const Key&) const = default;
    };
    // A picture placed at whole pixels in the window.
    struct Placed {
        CanvasImage image;
        int x = 0;
        int y = 0;
    };

    void build(const Key& key);

    Font font_;
    std::optional<Key> key_;
    Placed base_;
    std::array<Placed, 4> glows_;
    std::array<Placed, 4> flashes_;
    Placed hud_;
    NoteStrips note_strips_;
};

}  // namespace velorin::ui
