#pragma once
// The audio output: the default device opened once, the output mixer into
// which the song's sink, interface tones and piano voices are added, the tee
// with the master volume and the capture. When no device opens the system is
// absent and every operation does nothing.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "audio/mixer/realtime.hpp"
#include "audio/mixer/source.hpp"
#include "audio/system/mix_capture.hpp"
#include "audio/system/output_mixer.hpp"
#include "audio/system/sink.hpp"
#include "audio/system/tee.hpp"

namespace velorin {

struct SoundSystemError {
    std::string detail;
    // "audio device initialization failed: {}"
    std::string display() const { return "audio device initialization failed: " + detail; }
};

class SoundSystem {
  public:
    // The buffer the device is asked for: 256 frames (5.3 ms at 48000 Hz),
    // so that keys and cues sound at once (a key waits for the callback
    // after it and then for the block that callback fills: with 512 frames
    // that was 19 ms on average). A callback takes about 1% of it at speed 1,
    // a quarter at worst while the sink hands over between its converters.
    static constexpr std::uint32_t default_buffer = 256;
    // Asked for next when a device refuses a smaller buffer.
    static constexpr std::uint32_t fallback_buffer = 512;
    static constexpr std::uint32_t max_buffer = 65536;

    // The device with a buffer of `frames` (0 counted as 1, at most 65536),
    // else, for fewer frames than `fallback_buffer`, with that one, else
    // with its own default buffer; the error when no device opens.
    [[nodiscard]] static std::expected<std::unique_ptr<SoundSystem>, SoundSystemError>
    try_with_buffer(std::uint32_t frames);
    [[nodiscard]] static std::expected<std::unique_ptr<SoundSystem>, SoundSystemError> try_new() {
        return try_with_buffer(default_buffer);
    }
    // The same, but an absent system instead of the error.
    static std::unique_ptr<SoundSystem> with_buffer(std::uint32_t frames);
    static std::unique_ptr<SoundSystem> make() { return with_buffer(default_buffer); }
    // A system without a device: nothing plays, nothing fails (headless runs).
    static std::unique_ptr<SoundSystem> absent();
    // A system whose output nobody pulls but the caller, through `render`
    // (tests and benchmarks of the audio path); it reports `buffer_frames` of
    // latency as a device would.
    static std::unique_ptr<SoundSystem> offline(std::uint32_t buffer_frames);

    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    bool present() const { return device_ != 0 || offline_; }

    // Converts the source to 48000 Hz stereo and adds it to the mixer, where it
    // plays to its end. Dropped by an absent system.
    void play(std::unique_ptr<Source> source);
    // A sink connected to the mixer; none from an absent system. Building a
    // sink takes milliseconds (its rate converters are made and primed), so
    // the next one is built ahead on a thread of its own: a song that starts
    // or jumps takes a sink at once instead of holding up the game's frame.
    std::optional<SinkHandle> create_sink();
    // Starts building the next sink ahead, when none is being built (called
    // while a song is prepared); nothing for an absent system.
    void prepare_sink();

    float master_volume() const { return present() ? tee_.master_volume() : 1.0f; }
    void set_master_volume(float volume) { tee_.set_master_volume(volume); }
    // The device buffer's length when the device took the fixed buffer, else zero.
    std::chrono::nanoseconds output_latency() const { return latency_; }
    std::uint32_t buffer_frames() const { return buffer_frames_; }
    std::uint64_t stream_errors() const { return stream_errors_.load(std::memory_order_relaxed); }
    MixCapture& capture() { return tee_.capture(); }

    // Game thread: destroys what the audio thread has let go of.
    void collect() { mixer_.collect(); }
    // Where sources inside the mixer hand back what they let go of.
    SpentQueue& spent() { return mixer_.spent(); }

    // The first stream error is printed ("audio stream error: {} (further
    // stream errors are only counted, see SoundSystem::stream_errors)"), later
    // ones only counted.
    void report_stream_error(const std::string& error);

    // Audio thread (and tests without a device): one output block. Nothing
    // on this path allocates, frees, locks, waits or does I/O (checked by the
    // RealtimeSanitizer build), the capture included.
    void render(std::span<float> out) VELORIN_NONBLOCKING { tee_.fill(out); }

    // Audio thread, from the device's callback: the first call asks for
    // real-time scheduling of the thread (a refusal is silent); every later
    // call only tests a flag.
    void prioritise_audio_thread() VELORIN_NONBLOCKING;

  private:
    SoundSystem() : tee_(mixer_) {}

    OutputMixer mixer_;
    Tee tee_;
    std::uint32_t device_ = 0;  // the SDL device id; 0 when absent
    bool offline_ = false;
    std::uint32_t buffer_frames_ = 0;
    std::chrono::nanoseconds latency_{0};
    std::atomic<std::uint64_t> stream_errors_{0};
    bool audio_thread_asked_ = false;  // the audio thread's own
    // The sink built ahead; destroyed first, waiting for its build to end.
    std::future<std::pair<std::unique_ptr<Sink>, SinkHandle>> spare_;
};

// The buffer size asked of the device for a request of `frames`.
std::uint32_t clamp_buffer(std::uint32_t frames);

}  // namespace velorin
