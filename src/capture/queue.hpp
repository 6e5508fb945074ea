#pragma once
// The bounded queue between a recorder and its encoder thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace velorin::capture {

// The queue holds at most this many messages; a picture is one message.
inline constexpr std::size_t recorder_queue_messages = 8;

struct AudioMessage {
    std::vector<float> samples;  // interleaved stereo
};
struct VideoMessage {
    std::uint64_t tick = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4, top row first
};
struct FinishMessage {
    std::uint64_t end_tick = 0;
};
using Message = std::variant<AudioMessage, VideoMessage, FinishMessage>;

// Shared by the producing thread and the encoder thread; every member is
// guarded by the one mutex.
class MessageQueue {
  public:
    enum class Sent { sent, full, closed };

    // Waits for room; false (message untouched) if the queue is closed.
    bool push_waiting(Message& message);
    // Never waits: `full` and `closed` leave the message untouched.
    Sent try_push(Message& message);
    // Waits for the next message; none once the queue is closed and empty.
    std::optional<Message> pop();
    // Wakes every waiter; later pushes fail, pops drain what is left.
    void close();
    // Closes and throws away what is left, so the reader stops at once.
    void discard();
    bool closed() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::deque<Message> messages_;
    bool closed_ = false;
};

}  // namespace velorin::capture
