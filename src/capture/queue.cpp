/*
 * Hands messages from one thread to another in order, under one mutex. Pushes look for room, pops
 * wait for a message, and closing wakes both sides.
 */
#include "capture/queue.hpp"

namespace velorin::capture {

bool MessageQueue::push_waiting(Message& message) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return closed_ || messages_.size() < recorder_queue_messages; });
    if (closed_) return false;
    messages_.push_back(std::move(message));
    ready_.notify_one();
    return true;
}

MessageQueue::Sent MessageQueue::try_push(Message& message) {
    std::lock_guard lock(mutex_);
    if (closed_) return Sent::closed;
    if (messages_.size() >= recorder_queue_messages) return Sent::full;
    messages_.push_back(std::move(message));
    ready_.notify_one();
    return Sent::sent;
}

std::optional<Message> MessageQueue::pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !messages_.empty(); });
    // The wait can end with nothing queued only after closing; messages left at that point are
    // handed out first.
    if (messages_.empty()) return std::nullopt;
    Message message = std::move(messages_.front());
    messages_.pop_front();
    room_.notify_one();
    return message;
}

void MessageQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    room_.notify_all();
    ready_.notify_all();
}

void MessageQueue::discard() {
    // Declared outside the inner block so that it outlives the lock. The swap moves the whole
    // queue here without touching the messages one by one.
    std::deque<Message> left;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        left.swap(messages_);
        room_.notify_all();
        ready_.notify_all();
    }
    // The pictures are freed outside the lock.
}

bool MessageQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace velorin::capture
