/*
 * Decodes each character's portrait and hall picture on first request and caches the results in
 * mutable members behind const methods. `Art::at` moves the requested character to the front of a
 * recency list and, once the list grows past `kept`, has the character at its back drop its
 * pictures. The caches change without a lock, so calls must not overlap across threads.
 */
#include "ui/art.hpp"

#include <algorithm>

#include "ui/frame.hpp"

namespace velorin::ui {

CharacterArt::CharacterArt(std::filesystem::path hall, std::filesystem::path portrait)
    : hall_path_(std::move(hall)), portrait_path_(std::move(portrait)) {}

const LoadedImage* CharacterArt::portrait() const {
    if (!portrait_) {
        // Filling the outer optional first records the attempt, so an empty path or a failed load
        // leaves the inner one empty and is not tried again.
        portrait_.emplace();
        if (!portrait_path_.empty()) *portrait_ = load_image(portrait_path_);
    }
    return *portrait_ ? &**portrait_ : nullptr;
}

const LoadedImage* CharacterArt::background() const {
    if (!background_) {
        background_.emplace();
        if (!hall_path_.empty()) *background_ = load_image(hall_path_);
    }
    return *background_ ? &**background_ : nullptr;
}

float CharacterArt::background_aspect() const {
    const LoadedImage* hall = background();
    if (!hall) return default_aspect;
    const float height = hall->height == 0 ? 1.0f : static_cast<float>(hall->height);
    return static_cast<float>(hall->width) / height;
}

const CanvasImage* CharacterArt::stage_picture(int width, int height) const {
    const LoadedImage* hall = background();
    if (!hall) return nullptr;
    if (scaled_.width != width || scaled_.height != height) {
        // The size is stored even when the copy comes back empty, so a failed copy is not
        // attempted again until the size changes.
        scaled_ = Scaled{scaled_copy(hall->image, width, height, hall->opaque), width, height};
    }
    return scaled_.image ? &scaled_.image : nullptr;
}

void CharacterArt::forget() const {
    // A picture that failed to load is not tried again: it would fail again
    // and report it again.
    if (portrait_ && *portrait_) portrait_.reset();
    if (background_ && *background_) background_.reset();
    scaled_ = Scaled{};
}

Art Art::load(std::span<const Character> characters) {
    Art art;
    art.characters_.reserve(characters.size());
    for (const Character& character : characters)
        art.characters_.emplace_back(character.hall_path(), character.portrait_path());
    return art;
}

const CharacterArt& Art::at(std::size_t index) const {
    // Static, so the returned reference outlives the call.
    static const CharacterArt empty;
    if (characters_.empty()) return empty;
    index = std::min(index, characters_.size() - 1);
    if (recent_.empty() || recent_.front() != index) {
        // Removing the index before pushing it keeps it in the list once, so the length counts
        // distinct characters. With 16 kept, a 17th character evicts the one used longest ago,
        // while the new one is at the front and stays.
        recent_.remove(index);
        recent_.push_front(index);
        while (recent_.size() > kept) {
            characters_[recent_.back()].forget();
            recent_.pop_back();
        }
    }
    return characters_[index];
}

std::size_t Art::decoded() const {
    return static_cast<std::size_t>(std::count_if(
        characters_.begin(), characters_.end(), [](const CharacterArt& a) { return a.decoded(); }));
}

}  // namespace velorin::ui
