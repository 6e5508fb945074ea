#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/chart/lanes.hpp"

namespace velorin {
namespace {

using Lanes = std::vector<std::uint32_t>;

TEST(AssignLanes, SpreadsDistinctPitchesByTheirCount) {
    struct Case {
        const char* name;
        std::vector<float> pitches;
        Lanes lanes;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one note", {7}, {1}},
        {"one pitch", {5, 5, 5, 5.005f}, {1, 1, 1, 1}},
        {"two pitches", {0, 4, 0, 4, 0}, {1, 2, 1, 2, 1}},
        {"three pitches", {0, 4, 7, 4, 0}, {0, 2, 3, 2, 0}},
        {"four pitches", {0, 2, 4, 5}, {0, 1, 2, 3}},
        {"five pitches", {0, 2, 4, 5, 7}, {0, 1, 2, 2, 3}},
        {"unsorted four", {5, 0, 4, 2}, {3, 0, 2, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(assign_lanes(c.pitches), c.lanes) << c.name;
}

TEST(AssignLanes, LooksSixNotesToEachSide) {
    // A long climb: each note is compared with its neighbourhood, so the lanes
    // rise and wrap instead of saturating at the top.
    std::vector<float> climb;
    for (int i = 0; i < 20; ++i) climb.push_back(static_cast<float>(i));
    const Lanes lanes = assign_lanes(climb);
    // First note: window 0..6 (7 pitches, s = 0.5): lane floor(0 + 0 + 0.5) = 0.
    EXPECT_EQ(lanes[0], 0u);
    // Note 10: window 4..16 holds 13 distinct pitches and note 10 is the 7th (e = 6).
    // s = 0.25, offset 0: floor(1.5 + 0.5) = 2.
    EXPECT_EQ(lanes[10], 2u);
    // Last note: window 13..19, highest of 7: lane 3.
    EXPECT_EQ(lanes[19], 3u);
}

TEST(AssignLanes, PitchesThatAreNotNumbersDoNotCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Lanes lanes = assign_lanes(std::vector<float>{nan, 0, nan, 4});
    ASSERT_EQ(lanes.size(), 4u);
    for (const auto lane : lanes) EXPECT_LE(lane, 3u);
}

TEST(Thin, KeepsNotesAtLeastTheGapApartAndRecomputesLanes) {
    Chart chart{"song", {}, 12};
    // 0.2 s apart, pitches alternating between four values.
    const float pitches[] = {0, 2, 4, 5};
    for (int i = 0; i < 8; ++i) chart.notes.push_back({0, 0.2f * i, pitches[i % 4]});
    relane(chart);
    const Chart thinned = thin(chart, 0.35f);
    ASSERT_EQ(thinned.notes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(thinned.notes[i].time, 0.4f * i);
        // Only the pitches 0 and 4 are left: lanes 1 and 2.
        EXPECT_EQ(thinned.notes[i].lane, i % 2 == 0 ? 1u : 2u);
    }
    EXPECT_EQ(thinned.title, "song");
    EXPECT_EQ(thinned.length, 12.0f);
}

TEST(Thin, EdgesOfTheGap) {
    Chart chart{"t", {{0, 0.0f, 0}, {0, 0.25f, 1}, {0, 0.5f, 2}, {0, 0.74f, 3}}, 1};
    EXPECT_EQ(thin(chart, 0.25f).notes.size(), 3u);  // exactly the gap is kept
    EXPECT_EQ(thin(chart, 0.0f).notes.size(), 4u);
    EXPECT_EQ(thin(Chart{}, 0.35f).notes.size(), 0u);
}

}  // namespace
}  // namespace velorin
