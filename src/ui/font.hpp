#pragma once
// The game's one font, built into the program: a FreeType face for drawing
// glyphs through Cairo and a HarfBuzz font for shaping text.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;
struct hb_font_t;

namespace velorin::ui {

// The bytes of the Cinzel Bold face, compiled in at build time.
extern const std::span<const std::uint8_t> embedded_font_bytes;

// Shared by every painter of one canvas; cheap to copy.
// Why the built-in font could not be loaded: FreeType's, HarfBuzz's or
// Cairo's reason in one line ("failed to load the built-in font: no glyphs").
struct FontError {
    std::string message;

    std::string display() const { return message; }
    bool operator==(const FontError&) const = default;
};

class Font {
  public:
    cairo_font_face_t* cairo_face() const;
    hb_font_t* shaper() const;
    // In font units, which HarfBuzz positions are given in.
    int units_per_em() const;
    // Of the line box, as fractions of the font size (descender negative).
    float ascender() const;
    float descender() const;

    struct State;

  private:
    friend std::expected<Font, FontError> load_font();
    std::shared_ptr<const State> state_;
};

// Loads the built-in font; fails with FreeType's or HarfBuzz's reason.
[[nodiscard]] std::expected<Font, FontError> load_font();

}  // namespace velorin::ui
