/*
 * Runs a clip encoder on its own thread and feeds it through a bounded queue. `start` creates the
 * encoder and the thread; after that the recording thread gathers sound with `audio`, sends it
 * ahead of a picture with `frame` or `frame_blocking`, and ends with `finish`, which joins the
 * thread and hands back its result. The encoder thread closes the queue when it ends, so a push
 * that finds the queue closed tells the recording thread to join and fetch the error. An empty
 * `state_` means finished, failed or moved from, and further sends are then refused.
 */
#include "capture/recorder.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <system_error>
#include <utility>

#include "io/propagate.hpp"

namespace velorin::capture {

// What the encoder thread leaves behind, read after it has been joined.
struct Recorder::State {
    MessageQueue queue;
    // Has to be joined before the state is destroyed: destroying a joinable `std::thread`
    // terminates the program.
    std::thread thread;
    // Written by the encoder thread without a lock; joining the thread is what makes it visible to
    // the reader.
    std::optional<std::expected<Summary, CaptureError>> result;  // none if it aborted
};

namespace {

constexpr const char* finished_message = "Recorder already finished";

// Handles messages in queue order until a finish message, an encoder error, or a queue that is
// closed and empty. The encoder is held by value, so it is destroyed on this thread whichever way
// the loop ends.
[[nodiscard]] std::expected<Summary, CaptureError> encoder_loop(MessageQueue& queue,
                                                                ClipEncoder encoder) {
    while (auto message = queue.pop()) {
        if (auto* audio = std::get_if<AudioMessage>(&*message)) {
            if (auto pushed = encoder.push_audio(audio->samples); !pushed) {
                return std::unexpected(std::move(pushed.error()));
            }
        } else if (auto* video = std::get_if<VideoMessage>(&*message)) {
            if (auto pushed = encoder.push_video(video->tick, video->rgba); !pushed) {
                return std::unexpected(std::move(pushed.error()));
            }
        } else {
            return std::move(encoder).finish(std::get<FinishMessage>(*message).end_tick);
        }
    }
    return std::unexpected(CaptureError{"Recorder queue closed before the clip was finished"});
}

}  // namespace

Recorder::Recorder(const Format& format, std::unique_ptr<State> state)
    : format_(format), state_(std::move(state)) {}

// Moving leaves the source's `state_` null, so its destructor has no thread to stop. The state
// itself stays at its heap address, which the encoder thread keeps using.
Recorder::Recorder(Recorder&&) noexcept = default;

Recorder& Recorder::operator=(Recorder&& other) noexcept {
    if (this != &other) {
        // The clip this object was recording has to end first, because replacing `state_` would
        // destroy a thread that is still joinable.
        abandon();
        format_ = other.format_;
        state_ = std::move(other.state_);
        pending_audio_ = std::move(other.pending_audio_);
        dropped_ = other.dropped_;
    }
    return *this;
}

Recorder::~Recorder() {
    abandon();
}

void Recorder::abandon() {
    if (!state_) return;
    // The clip is given up: pictures still queued are not worth encoding.
    state_->queue.discard();
    // Can wait for the message being encoded at the moment, since discarding empties the queue but
    // does not interrupt the encoder.
    if (state_->thread.joinable()) state_->thread.join();
    state_.reset();
}

std::expected<Recorder, CaptureError> Recorder::start(const std::filesystem::path& path,
                                                      const Format& format) {
    // Created on the calling thread, so a failure here is returned before any thread exists.
    VELORIN_TRY(encoder, ClipEncoder::create(path, format));
    auto state = std::make_unique<State>();
    // The thread gets the address of the state, not of the unique_ptr, which is moved into the
    // returned recorder below.
    State* shared = state.get();
    try {
        // The lambda is `mutable` so that the encoder it captured can be moved on into the loop.
        state->thread = std::thread([shared, encoder = std::move(*encoder)]() mutable {
            try {
                shared->result = encoder_loop(shared->queue, std::move(encoder));
            } catch (...) {
                // Leaves no result: the recorder reports a panicked thread.
            }
            // Comes after the result is stored and runs on every outcome, exceptions included;
            // without it a producer waiting for room would sleep forever once the encoder had
            // stopped.
            shared->queue.close();
        });
    } catch (const std::system_error& error) {
        return std::unexpected(
            CaptureError{fmt::format("Start encoder thread: {}", error.code().message())});
    }
    // Named from here, so the name is in place before `start` returns.
    pthread_setname_np(state->thread.native_handle(), encoder_thread_name);
    return Recorder(format, std::move(state));
}

void Recorder::audio(std::span<const float> samples) {
    pending_audio_.insert(pending_audio_.end(), samples.begin(), samples.end());
}

// Call it after a push has reported the queue closed: the encoder thread is then at its end, so
// the join is short. It also finishes the recorder, so later calls get the "already finished"
// error instead of this one.
CaptureError Recorder::stopped() {
    state_->thread.join();
    CaptureError error;
    if (!state_->result) {
        error.message = "Encoder thread panicked";
    } else if (!*state_->result) {
        error = std::move(state_->result->error());
    } else {
        error.message = "Encoder stopped early";
    }
    // The error has been moved out by now; `result` goes away with the state.
    state_.reset();
    return error;
}

std::expected<void, CaptureError> Recorder::frame_blocking(std::uint64_t tick,
                                                           std::vector<std::uint8_t> picture) {
    if (!state_) return std::unexpected(CaptureError{std::string(finished_message)});
    if (!pending_audio_.empty()) {
        // Sound is queued before the picture it belongs to, as a message of its own, so one call
        // can take two places in the queue.
        Message audio = AudioMessage{std::move(pending_audio_)};
        pending_audio_ = {};
        if (!state_->queue.push_waiting(audio)) return std::unexpected(stopped());
    }
    Message video = VideoMessage{tick, std::move(picture)};
    if (!state_->queue.push_waiting(video)) return std::unexpected(stopped());
    return {};
}

// Sound and picture are tried separately. With 7 of 8 places taken and the encoder idle in
// between, the sound takes the last place, the picture is dropped and counted, and the result is
// false although the sound was sent.
std::expected<bool, CaptureError> Recorder::frame(std::uint64_t tick,
                                                  std::vector<std::uint8_t> picture) {
    if (!state_) return std::unexpected(CaptureError{std::string(finished_message)});
    if (!pending_audio_.empty()) {
        Message audio = AudioMessage{std::move(pending_audio_)};
        switch (state_->queue.try_push(audio)) {
            case MessageQueue::Sent::sent:
                pending_audio_ = {};
                break;
            // The failed push left the message untouched, so its samples can be moved back; later
            // `audio` calls append to them and no sound is lost.
            case MessageQueue::Sent::full:
                // The sound is kept for the next picture; this one is lost.
                pending_audio_ = std::move(std::get<AudioMessage>(audio).samples);
                ++dropped_;
                return false;
            case MessageQueue::Sent::closed:
                return std::unexpected(stopped());
        }
    }
    Message video = VideoMessage{tick, std::move(picture)};
    switch (state_->queue.try_push(video)) {
        case MessageQueue::Sent::sent:
            return true;
        case MessageQueue::Sent::full:
            ++dropped_;
            return false;
        case MessageQueue::Sent::closed:
            break;
    }
    return std::unexpected(stopped());
}

std::expected<Summary, CaptureError> Recorder::finish(std::uint64_t end_tick) {
    if (!state_) return std::unexpected(CaptureError{std::string(finished_message)});
    if (!pending_audio_.empty()) {
        Message audio = AudioMessage{std::move(pending_audio_)};
        pending_audio_ = {};
        if (!state_->queue.push_waiting(audio)) return std::unexpected(stopped());
    }
    Message end = FinishMessage{end_tick};
    if (!state_->queue.push_waiting(end)) return std::unexpected(stopped());
    // The finish message is already queued, and a closed queue still hands out what it holds, so
    // the encoder gets through the rest before it ends.
    state_->queue.close();
    if (!state_->thread.joinable()) {
        state_.reset();
        return std::unexpected(CaptureError{"Encoder thread missing"});
    }
    state_->thread.join();
    // Taken out before the reset destroys the state that holds it.
    auto result = std::move(state_->result);
    state_.reset();
    if (!result) return std::unexpected(CaptureError{"Encoder thread panicked"});
    return std::move(*result);
}

}  // namespace velorin::capture
