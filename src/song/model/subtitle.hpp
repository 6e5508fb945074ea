/*
 * Pairs a piece of text with the beat it belongs to.
 */
#pragma once

#include <string>

namespace velorin {

struct Subtitle {
    float beat = 0.0f;
    std::string text;
    bool operator==(const Subtitle&) const = default;
};

}  // namespace velorin
