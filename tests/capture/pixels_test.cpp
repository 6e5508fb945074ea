#include "capture/pixels.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velorin::capture {
namespace {

// Two rows of two pixels, each row padded to 12 bytes; the padding must not
// reach the packed copy.
const std::vector<std::uint8_t> padded = {
    1, 2,  3,  4,  5,  6,  7,  8,  0xEE, 0xEE, 0xEE, 0xEE,
    9, 10, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE, 0xEE, 0xEE,
};

TEST(PixelsTest, PacksRowsInEitherOrder) {
    struct Case {
        PixelOrder order;
        std::vector<std::uint8_t> packed;
    };
    const Case cases[] = {
        {PixelOrder::rgba, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {PixelOrder::bgra, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out(16);
        pack_rows(padded.data(), 12, c.order, 2, 2, out);
        EXPECT_EQ(out, c.packed);
    }
}

}  // namespace
}  // namespace velorin::capture
