#pragma once
// What a fill or text is painted with, and the shared colours of the screens.
#include <variant>

#include "character/color.hpp"
#include "character/layout.hpp"
#include "ui/image.hpp"

namespace velorin::ui {

struct LinearGradient {
    Point from;
    Point to;
    Color start;
    Color end;
};

struct RadialGradient {
    Point centre;
    float inner = 0.0f;
    float outer = 0.0f;
    Color start;
    Color end;
};

// The image stretched onto the rectangle (x, y, w, h), turned by `angle`
// radians around its top-left corner, at opacity `alpha`.
struct ImagePaint {
    const CanvasImage* image = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float angle = 0.0f;
    float alpha = 1.0f;
};

using Paint = std::variant<Color, LinearGradient, RadialGradient, ImagePaint>;

// The colour with its alpha multiplied by `a`, clamped to 0..1 first.
Color with_alpha(Color color, float a);

namespace palette {
inline constexpr Color gold_light{1.0f, 0.93f, 0.72f, 1.0f};
inline constexpr Color gold_dark{0.91f, 0.77f, 0.45f, 1.0f};
inline constexpr Color subtitle{0.91f, 0.77f, 0.45f, 0.9f};
inline constexpr Color cream_label{0.97f, 0.95f, 0.90f, 0.72f};
inline constexpr Color cream_hint{0.97f, 0.95f, 0.90f, 0.70f};
inline constexpr Color shadow{0.0f, 0.0f, 0.0f, 0.65f};
inline constexpr Color dim{0.02f, 0.02f, 0.07f, 1.0f};  // alpha given by the caller
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 1.0f};
}  // namespace palette

}  // namespace velorin::ui
