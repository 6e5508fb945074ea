/*
 * Loads the pictures of each character and keeps one stage-sized copy of the hall, so drawing need
 * not resample it every frame.
 */
#include "ui/art.hpp"

#include "ui/frame.hpp"

namespace velorin::ui {

float CharacterArt::background_aspect() const {
    return background ? aspect : default_aspect;
}

const CanvasImage* CharacterArt::stage_picture(int width, int height) const {
    if (!background) return nullptr;
    // The cache is keyed by size alone and also remembers a failed copy, which is not retried
    // until the size changes.
    if (scaled_.width != width || scaled_.height != height) {
        scaled_ = Scaled{scaled_copy(background->image, width, height, background->opaque), width,
                         height};
    }
    return scaled_.image ? &scaled_.image : nullptr;
}

Art Art::load(std::span<const Character> characters) {
    Art art;
    art.characters.reserve(characters.size());
    for (const Character& character : characters) {
        CharacterArt entry;
        entry.background = load_image(character.hall_path());
        entry.portrait = load_image(character.portrait_path());
        if (entry.background) {
            const float height =
                entry.background->height == 0 ? 1.0f : static_cast<float>(entry.background->height);
            entry.aspect = static_cast<float>(entry.background->width) / height;
        }
        // Added even when both pictures are missing, to keep indexes equal to the character
        // list's.
        art.characters.push_back(std::move(entry));
    }
    return art;
}

const CharacterArt& Art::at(std::size_t index) const {
    static const CharacterArt empty;
    // Must come first: with no characters, size() - 1 would wrap to a huge index.
    if (characters.empty()) return empty;
    return characters[std::min(index, characters.size() - 1)];
}

}  // namespace velorin::ui
