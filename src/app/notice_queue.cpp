#include "app/notice_queue.hpp"

#include <algorithm>

namespace velorin {

void NoticeQueue::push(std::string text) {
    if (!current_) {
        current_ = Showing{std::move(text)};
        return;
    }
    if (waiting_.size() == most_waiting) waiting_.pop_front();
    waiting_.push_back(std::move(text));
    // The one on show makes way: it fades out from now, or once it was shown
    // long enough.
    current_->ends =
        std::min(current_->ends, std::max(least_seconds, current_->age + fade_seconds));
}

void NoticeQueue::advance(float seconds) {
    if (!current_) return;
    current_->age += seconds;
    // Steps of 1/60 s add up to a hair under whole turns in floats.
    constexpr float slack = 1e-4f;
    if (current_->age + slack >= current_->ends) next();
}

void NoticeQueue::next() {
    current_.reset();
    if (waiting_.empty()) return;
    current_ = Showing{std::move(waiting_.front())};
    waiting_.pop_front();
    if (!waiting_.empty()) current_->ends = least_seconds;
}

std::optional<ShownNotice> NoticeQueue::shown() const {
    if (!current_) return std::nullopt;
    const float in = std::clamp(current_->age / fade_seconds, 0.0f, 1.0f);
    const float out = std::clamp((current_->ends - current_->age) / fade_seconds, 0.0f, 1.0f);
    return ShownNotice{current_->text, std::min(in, out)};
}

}  // namespace velorin
