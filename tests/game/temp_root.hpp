#pragma once
// A test with a fresh folder of its own (the tests' TempDir), removed with
// everything below it at the end, and files written into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace velorin::testing {

class TempRootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp_.emplace();
        root_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    // Writes the text to a file under the folder, making its folders.
    std::filesystem::path put(const std::filesystem::path& relative, const std::string& text) {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::optional<TempDir> temp_;
    std::filesystem::path root_;
};

}  // namespace velorin::testing
