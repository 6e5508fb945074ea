#include "document/document.hpp"

#include <gtest/gtest.h>

#include "toy_sections.hpp"

namespace velorin {
namespace {

using toy::ToyDocument;

TEST(Document, EmptyTextGivesEmptyDocumentAndEmptyOutput) {
    auto document = ToyDocument::parse_with("");
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_TRUE(document->preamble.empty());
    EXPECT_TRUE(document->meta.empty());
    EXPECT_TRUE(document->unknown.empty());
    EXPECT_EQ(document->serialize(), "");
}

}  // namespace
}  // namespace velorin
