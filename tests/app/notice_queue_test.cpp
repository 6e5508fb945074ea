// Notices take turns on the banner: each fades in and out over 0.3 s within
// its 3 s, and one that others wait behind is cut short, but not before it
// was shown 1.5 s.
#include "app/notice_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velorin {
namespace {

constexpr float step = 1.0f / 60.0f;

// Advances the queue in game steps up to `seconds` since the last call.
void run_for(NoticeQueue& queue, float seconds) {
    const int steps = static_cast<int>(seconds / step + 0.5f);
    for (int i = 0; i < steps; ++i) queue.advance(step);
}

std::string shown_text(const NoticeQueue& queue) {
    const auto shown = queue.shown();
    return shown ? std::string(shown->text) : std::string("(none)");
}

TEST(NoticeQueue, OneNoticeFadesInStaysAndFadesOut) {
    struct Row {
        float at;  // seconds after it was queued
        float alpha;
        const char* what;
    };
    for (const Row& row :
         {Row{0.0f, 0.0f, "just queued: fading in"}, Row{0.15f, 0.5f, "halfway into the fade-in"},
          Row{0.3f, 1.0f, "fully shown after 0.3 s"}, Row{1.5f, 1.0f, "on show"},
          Row{2.7f, 1.0f, "the fade-out starts at 2.7 s"}, Row{2.85f, 0.5f, "halfway out"}}) {
        NoticeQueue queue;
        queue.push("Saved screenshot");
        run_for(queue, row.at);
        const auto shown = queue.shown();
        ASSERT_TRUE(shown) << row.what;
        EXPECT_EQ(shown->text, "Saved screenshot") << row.what;
        EXPECT_NEAR(shown->alpha, row.alpha, 0.02f) << row.what;
    }
    NoticeQueue queue;
    queue.push("Saved screenshot");
    run_for(queue, 3.0f);
    EXPECT_FALSE(queue.shown()) << "gone after 3 s";
}

// Two notices within one update used to leave only the second one: now the
// first is shown its 1.5 s, then the second its full 3 s.
TEST(NoticeQueue, ANoticeQueuedBehindWaitsItsTurn) {
    NoticeQueue queue;
    queue.push("Recording started (Ctrl+R stops it)");
    queue.push("the window was resized, the clip so far is kept");
    run_for(queue, 1.2f);
    EXPECT_EQ(shown_text(queue), "Recording started (Ctrl+R stops it)");
    EXPECT_NEAR(queue.shown()->alpha, 1.0f, 0.02f);
    run_for(queue, 0.15f);
    EXPECT_NEAR(queue.shown()->alpha, 0.5f, 0.02f) << "fading out towards 1.5 s";
    run_for(queue, 0.15f);
    EXPECT_EQ(shown_text(queue), "the window was resized, the clip so far is kept");
    run_for(queue, 2.9f);
    EXPECT_EQ(shown_text(queue), "the window was resized, the clip so far is kept")
        << "the last one keeps its full 3 s";
    run_for(queue, 0.1f);
    EXPECT_FALSE(queue.shown());
}

// A notice already past 1.5 s when another comes fades out from then on.
TEST(NoticeQueue, ALateArrivalEndsTheOneOnShowAfterItsFade) {
    NoticeQueue queue;
    queue.push("first");
    run_for(queue, 2.0f);
    queue.push("second");
    EXPECT_NEAR(queue.shown()->alpha, 1.0f, 0.02f);
    run_for(queue, 0.15f);
    EXPECT_EQ(shown_text(queue), "first");
    EXPECT_NEAR(queue.shown()->alpha, 0.5f, 0.02f);
    run_for(queue, 0.15f);
    EXPECT_EQ(shown_text(queue), "second");
}

TEST(NoticeQueue, EachOfManyIsShownAtLeastItsShortTurn) {
    NoticeQueue queue;
    for (int i = 0; i < 4; ++i) queue.push("notice " + std::to_string(i));
    std::vector<std::string> seen;
    std::vector<float> seconds;
    for (int i = 0; i < 60 * 12; ++i) {
        const std::string now = shown_text(queue);
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
            seconds.push_back(0.0f);
        }
        seconds.back() += step;
        queue.advance(step);
    }
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i], "notice " + std::to_string(i));
        EXPECT_GE(seconds[i], NoticeQueue::least_seconds - step);
    }
    EXPECT_NEAR(seconds[3], NoticeQueue::shown_seconds, 2 * step) << "the last one in full";
    EXPECT_EQ(seen[4], "(none)");
}

}  // namespace
}  // namespace velorin
