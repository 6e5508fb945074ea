#pragma once
// The notices the player is told of ("Imported …", "Saved …", a recording
// started), shown one at a time: each fades in, stays and fades out over
// 3 s; a notice that others wait behind is cut short, but never before it
// was shown 1.5 s. Advanced by the game's fixed steps; used by one thread.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// A notice as it shows now: its text and its opacity (0..1).
struct ShownNotice {
    std::string_view text;
    float alpha = 0.0f;
};

class NoticeQueue {
  public:
    static constexpr float shown_seconds = 3.0f;
    static constexpr float fade_seconds = 0.3f;
    static constexpr float least_seconds = 1.5f;    // when others wait
    static constexpr std::size_t most_waiting = 8;  // older waiting ones give way

    void push(std::string text);
    void advance(float seconds);
    // The notice on show, if any.
    std::optional<ShownNotice> shown() const;

  private:
    struct Showing {
        std::string text;
        float age = 0.0f;
        float ends = shown_seconds;
    };
    void next();

    std::optional<Showing> current_;
    std::deque<std::string> waiting_;
};

}  // namespace velorin
