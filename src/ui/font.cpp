/*
 * Loads the embedded font twice from the same bytes: into HarfBuzz for shaping and metrics, and
 * into FreeType for glyphs drawn through Cairo. Neither side copies the bytes, so they must
 * outlive both. A `Font` is a shared pointer to an immutable State, so copies share the same
 * handles, and the last one to go drops the HarfBuzz font and its reference to the Cairo face. The
 * accessors need a `Font` that came from a successful `load_font`.
 */
#include "ui/font.hpp"

#include <cairo-ft.h>
#include <fmt/format.h>
#include <ft2build.h>
#include <hb-ot.h>
#include <hb.h>
#include FT_FREETYPE_H

namespace velorin::ui {

namespace {

// The FreeType side, owned by the Cairo face: Cairo keeps scaled fonts in its
// caches after their last user is gone, so the FreeType face and library are
// released only when Cairo finalises its face.
struct Glyphs {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

void release_glyphs(void* data) {
    auto* glyphs = static_cast<Glyphs*>(data);
    // The face goes before its library, because closing the library also destroys the faces still
    // open in it.
    if (glyphs->face) FT_Done_Face(glyphs->face);
    if (glyphs->library) FT_Done_FreeType(glyphs->library);
    delete glyphs;
}

// Cairo identifies user data by the address of this key, so its contents do not matter.
const cairo_user_data_key_t glyphs_key{};

}  // namespace

struct Font::State {
    cairo_font_face_t* cairo = nullptr;
    hb_font_t* shaper = nullptr;
    int units_per_em = 1000;
    float ascender = 0.0f;
    float descender = 0.0f;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (shaper) hb_font_destroy(shaper);
        if (cairo) cairo_font_face_destroy(cairo);
    }
};

cairo_font_face_t* Font::cairo_face() const {
    return state_->cairo;
}
hb_font_t* Font::shaper() const {
    return state_->shaper;
}
int Font::units_per_em() const {
    return state_->units_per_em;
}
float Font::ascender() const {
    return state_->ascender;
}
float Font::descender() const {
    return state_->descender;
}

[[nodiscard]] std::expected<Font, FontError> load_font() {
    auto state = std::make_shared<Font::State>();

    // Shaping straight from the bytes, with HarfBuzz's own unhinted metrics
    // in font units, so positions scale with the size exactly.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(embedded_font_bytes.data()),
                                     static_cast<unsigned>(embedded_font_bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, and the font below holds one to the face, so
    // the local references can be dropped at once.
    hb_blob_destroy(blob);
    const unsigned units = hb_face_get_upem(face);
    state->shaper = hb_font_create(face);
    hb_face_destroy(face);
    // HarfBuzz returns an empty face rather than a null pointer for unusable data, so the glyph
    // count is what reveals a failed load.
    if (units == 0 || hb_face_get_glyph_count(hb_font_get_face(state->shaper)) == 0)
        return std::unexpected(FontError{"failed to load the built-in font: no glyphs"});
    state->units_per_em = static_cast<int>(units);
    // With the scale equal to the units per em, shaping results come out in font units.
    hb_font_set_scale(state->shaper, state->units_per_em, state->units_per_em);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(state->shaper, &extents);
    // Dividing by the units per em gives a fraction of the font size: 950 in a 1000-unit font
    // becomes 0.95.
    state->ascender = static_cast<float>(extents.ascender) / static_cast<float>(units);
    state->descender = static_cast<float>(extents.descender) / static_cast<float>(units);

    auto glyphs = std::make_unique<Glyphs>();
    if (FT_Error error = FT_Init_FreeType(&glyphs->library))
        return std::unexpected(FontError{fmt::format("failed to start FreeType: error {}", error)});
    if (FT_Error error = FT_New_Memory_Face(glyphs->library, embedded_font_bytes.data(),
                                            static_cast<FT_Long>(embedded_font_bytes.size()), 0,
                                            &glyphs->face)) {
        // The smart pointer would delete only the struct, so the FreeType handles are closed
        // explicitly.
        release_glyphs(glyphs.release());
        return std::unexpected(
            FontError{fmt::format("failed to load the built-in font: error {}", error)});
    }
    cairo_font_face_t* cairo = cairo_ft_font_face_create_for_ft_face(glyphs->face, 0);
    const cairo_status_t status =
        cairo_font_face_set_user_data(cairo, &glyphs_key, glyphs.get(), release_glyphs);
    if (status != CAIRO_STATUS_SUCCESS) {
        // Attaching the data failed, so Cairo will not call `release_glyphs`; the Cairo face is
        // dropped first, then the FreeType side it refers to.
        cairo_font_face_destroy(cairo);
        release_glyphs(glyphs.release());
        return std::unexpected(FontError{std::string("failed to load the built-in font: ") +
                                         cairo_status_to_string(status)});
    }
    // Without this the struct would be deleted on return and again when Cairo finalises its face.
    glyphs.release();  // now Cairo's
    state->cairo = cairo;

    Font font;
    font.state_ = std::move(state);
    return font;
}

}  // namespace velorin::ui
