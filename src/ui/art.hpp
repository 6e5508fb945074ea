#pragma once
// The decoded pictures of every character, loaded once per canvas.
#include <optional>
#include <span>
#include <vector>

#include "character/character.hpp"
#include "ui/image.hpp"

namespace velorin::ui {

struct CharacterArt {
  public:
    std::optional<LoadedImage> portrait;
    std::optional<LoadedImage> background;  // the hall picture
    float aspect = 1.0f;                    // of the hall picture; a height of 0 counts as 1

    // The hall picture's aspect, or 16:9 without one.
    float background_aspect() const;

    // The hall picture resampled to the stage size, made when the size
    // changes and kept; none without a picture or for a stage too large to
    // keep (then the picture is drawn scaled each time).
    const CanvasImage* stage_picture(int width, int height) const;

  private:
    struct Scaled {
        CanvasImage image;
        int width = 0;
        int height = 0;
    };
    mutable Scaled scaled_;
};

struct Art {
    std::vector<CharacterArt> characters;  // in the order of the character list

    // Loads each character's hall and portrait; a picture that cannot be
    // loaded leaves its field empty (an undecodable one is reported).
    static Art load(std::span<const Character> characters);

    // The art of the character at `index` clamped to the last one, or empty
    // art when there is none.
    const CharacterArt& at(std::size_t index) const;
};

}  // namespace velorin::ui
