// Feeds arbitrary bytes to the picture decoder: it must give a picture
// within the size limits or one non-empty reason, never a crash or a
// picture's worth of memory for a header that lies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ui/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto image = velorin::ui::decode_image(std::span(data, size), error);
    if (!image) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (image->width <= 0 || image->height <= 0) std::abort();
    if (!velorin::ui::image_within_limits(image->width, image->height)) std::abort();
    if (image->image.width() != image->width || image->image.height() != image->height)
        std::abort();
    return 0;
}
