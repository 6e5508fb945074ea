#pragma once
// The pictures of every character, decoded when they are first drawn: a
// game with a thousand characters decodes only those it shows, and keeps the
// pictures of the few drawn last.
#include <cstddef>
#include <filesystem>
#include <list>
#include <optional>
#include <span>
#include <vector>

#include "character/character.hpp"
#include "ui/image.hpp"

namespace velorin::ui {

class CharacterArt {
  public:
    // Art without pictures.
    CharacterArt() = default;
    CharacterArt(std::filesystem::path hall, std::filesystem::path portrait);

    // Decoded on first use; none when the file cannot be loaded (an
    // undecodable one is reported once).
    const LoadedImage* portrait() const;
    const LoadedImage* background() const;  // the hall picture

    // The hall picture's aspect (a height of 0 counts as 1), or 16:9 without one.
    float background_aspect() const;

    // The hall picture resampled to the stage size, made when the size
    // changes and kept; none without a picture or for a stage too large to
    // keep (then the picture is drawn scaled each time).
    const CanvasImage* stage_picture(int width, int height) const;

    // Lets go of the decoded pictures; they are decoded again when next used.
    void forget() const;
    bool decoded() const { return portrait_.has_value() || background_.has_value(); }

  private:
    struct Scaled {
        CanvasImage image;
        int width = 0;
        int height = 0;
    };
    std::filesystem::path hall_path_;
    std::filesystem::path portrait_path_;
    // Outer optional: looked at yet; inner: a picture was loaded.
    mutable std::optional<std::optional<LoadedImage>> portrait_;
    mutable std::optional<std::optional<LoadedImage>> background_;
    mutable Scaled scaled_;
};

class Art {
  public:
    // At most this many characters keep their pictures decoded: more than a
    // frame ever draws (the current hall and the portraits of the strip).
    static constexpr std::size_t kept = 16;

    // Nothing is decoded yet.
    static Art load(std::span<const Character> characters);

    // The art of the character at `index` clamped to the last one, or empty
    // art when there is none. A reference stays good for the rest of the
    // frame: the pictures of the characters used longest ago are let go
    // only when more than `kept` have been used since.
    const CharacterArt& at(std::size_t index) const;

    std::size_t size() const { return characters_.size(); }
    // How many characters hold decoded pictures now.
    std::size_t decoded() const;

  private:
    std::vector<CharacterArt> characters_;   // in the order of the character list
    mutable std::list<std::size_t> recent_;  // most recently used first
};

}  // namespace velorin::ui
