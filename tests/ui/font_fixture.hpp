#pragma once
// A test suite with the game font, loaded once for all of its tests.
#include <gtest/gtest.h>

#include <utility>

#include "ui/font.hpp"

namespace velorin::ui {

class FontTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto loaded = load_font();
        ASSERT_TRUE(loaded) << loaded.error().display();
        font_ = new Font(std::move(*loaded));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    static const Font& font() { return *font_; }

  private:
    static inline Font* font_ = nullptr;
};

}  // namespace velorin::ui
