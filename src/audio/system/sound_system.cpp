/*
 * Runs the game's sound output: opens an SDL device whose callback pulls rendered audio, or builds
 * a system without a device, either absent or offline. Sources and sinks enter through `play` and
 * `create_sink`, which call `collect` first, do nothing unless `present()`, and hand the mixer
 * only 48000 Hz stereo. Converters are primed before they are added, so the callback meets them
 * ready. One spare sink is built ahead on another thread and replaced whenever it is taken.
 */
#include "audio/system/sound_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#if VELORIN_RTSAN_BUILD
#include <sanitizer/rtsan_interface.h>
#endif

#include "audio/system/quiet_alsa.hpp"
#include "audio/system/realtime_priority.hpp"
#include "audio/system/resampler.hpp"

namespace velorin {

namespace {

// SDL's audio thread pulls the tee, which pulls the mixer and every source.
void pull(void* user, Uint8* stream, int length) VELORIN_NONBLOCKING {
    auto* system = static_cast<SoundSystem*>(user);
    system->prioritise_audio_thread();
    // SDL gives the length in bytes: 4096 bytes are 1024 floats, or 512 stereo frames.
    system->render(std::span(reinterpret_cast<float*>(stream),
                             static_cast<std::size_t>(length) / sizeof(float)));
}

}  // namespace

std::uint32_t clamp_buffer(std::uint32_t frames) {
    return std::clamp<std::uint32_t>(frames, 1, SoundSystem::max_buffer);
}

std::expected<std::unique_ptr<SoundSystem>, SoundSystemError> SoundSystem::try_with_buffer(
    std::uint32_t frames) {
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return std::unexpected(SoundSystemError{SDL_GetError()});
    // Made before the device is opened because its address becomes the callback's user data;
    // moving the unique_ptr later leaves that address unchanged.
    std::unique_ptr<SoundSystem> system(new SoundSystem());
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(output_rate);
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::min<std::uint32_t>(clamp_buffer(frames), 32768));
    if (clamp_buffer(frames) > 32768) want.samples = 32768;  // SDL's field holds at most 2^16 - 1
    want.callback = pull;
    want.userdata = system.get();
    SDL_AudioSpec have{};
    // The mixer's format is fixed; SDL converts it to what the device wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // A refused small buffer gets a second try at the fallback size, which still counts as a fixed
    // size for the latency below.
    if (device == 0 && want.samples < fallback_buffer) {
        want.samples = fallback_buffer;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    bool fixed = device != 0;
    if (device == 0) {
        // Zero lets SDL choose the size; `fixed` is already false, so no latency is derived from
        // it.
        want.samples = 0;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device == 0) {
        // Copied before the subsystem is shut down, since SDL owns the text and later calls may
        // overwrite it.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::unexpected(SoundSystemError{error});
    }
    system->device_ = device;
    system->buffer_frames_ = have.samples;
    if (fixed && have.freq > 0) {
        // Widened to 64 bits before multiplying: 480 frames at 48000 Hz pass through
        // 480,000,000,000 and give 10,000,000 ns, or 10 ms.
        system->latency_ = std::chrono::nanoseconds(static_cast<std::int64_t>(have.samples) *
                                                    1'000'000'000 / have.freq);
    }
    // SDL opens devices paused, so the callback first runs here, after the fields above are set.
    SDL_PauseAudioDevice(device, 0);
    return system;
}

std::unique_ptr<SoundSystem> SoundSystem::with_buffer(std::uint32_t frames) {
    auto system = try_with_buffer(frames);
    if (system) return std::move(*system);
    return absent();
}

std::unique_ptr<SoundSystem> SoundSystem::absent() {
    return std::unique_ptr<SoundSystem>(new SoundSystem());
}

std::unique_ptr<SoundSystem> SoundSystem::offline(std::uint32_t buffer_frames) {
    std::unique_ptr<SoundSystem> system(new SoundSystem());
    system->offline_ = true;
    system->buffer_frames_ = clamp_buffer(buffer_frames);
    system->latency_ = std::chrono::nanoseconds(static_cast<std::int64_t>(system->buffer_frames_) *
                                                1'000'000'000 / output_rate);
    return system;
}

SoundSystem::~SoundSystem() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // no callback runs after this
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SoundSystem::play(std::unique_ptr<Source> source) {
    collect();
    if (!present() || !source) return;
    if (source->rate() == output_rate && source->channels() == 2) {
        mixer_.add(std::move(source));
        return;
    }
    auto converted = std::make_unique<ConvertedSource>(std::move(source));
    if (!converted->valid()) return;
    converted->prime();  // soxr's buffers grow here, not on the audio thread
    mixer_.add(std::move(converted));
}

void SoundSystem::prepare_sink() {
    // At most one spare is held; assigning over a pending async future would block until its task
    // ended.
    if (!present() || spare_.valid()) return;
    try {
        spare_ =
            std::async(std::launch::async, [spent = &mixer_.spent()] { return Sink::make(spent); });
    } catch (const std::system_error&) {
        // No thread for it: the next sink is built when it is asked for.
    }
}

std::optional<SinkHandle> SoundSystem::create_sink() {
    collect();
    if (!present()) return std::nullopt;
    // `get` waits if the spare is still being built and leaves `spare_` invalid, which lets
    // `prepare_sink` start the next one.
    auto [sink, handle] = spare_.valid() ? spare_.get() : Sink::make(&mixer_.spent());
    prepare_sink();  // for the song a jump or the next run will start
    if (!sink->valid()) return std::nullopt;
    if (!mixer_.add(std::move(sink))) return std::nullopt;
    return handle;
}

void SoundSystem::prioritise_audio_thread() VELORIN_NONBLOCKING {
    if (audio_thread_asked_) [[likely]]
        return;
    audio_thread_asked_ = true;
    // The one system call of the callback, made on its first run only.
#if VELORIN_RTSAN_BUILD
    __rtsan_disable();
#endif
    (void)ask_realtime_scheduling();
#if VELORIN_RTSAN_BUILD
    __rtsan_enable();
#endif
}

void SoundSystem::report_stream_error(const std::string& error) {
    // `fetch_add` returns the count before the addition, so the call that finds 0 prints and later
    // ones only count.
    if (stream_errors_.fetch_add(1, std::memory_order_relaxed) == 0) {
        std::fprintf(stderr,
                     "audio stream error: %s (further stream errors are only counted, see "
                     "SoundSystem::stream_errors)\n",
                     error.c_str());
    }
}

}  // namespace velorin
