// Live recording of a 1280×720 window: what one game step costs the game
// thread while a clip records (the copy into the read-back ring, handing
// ready pictures to the encoder queue without waiting), and how many
// pictures a paced 30-second recording at 60 steps a second loses with the
// real encoder running beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "capture/live/capture.hpp"

namespace {

using namespace velorin;
using namespace velorin::capture;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t width = 1280, height = 720;
constexpr std::size_t stride = width * 4;          // Cairo's stride for this width
const std::vector<float> step_sound(1600, 0.05f);  // one step at 48000 Hz, stereo

// BGRA window pictures of a moving scene with edges and gradients.
std::vector<std::vector<std::uint8_t>> pictures(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> all;
    for (std::size_t n = 0; n < count; ++n) {
        std::vector<std::uint8_t> bgra(stride * height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = &bgra[y * stride + x * 4];
                const bool note = ((x / 160) % 2 == 0) && ((y + n * 12) % 180 < 40);
                p[2] = note ? 250 : static_cast<std::uint8_t>(x * 255 / width);
                p[1] = note ? 200 : static_cast<std::uint8_t>(y * 255 / height);
                p[0] = static_cast<std::uint8_t>((x + y + n * 8) / 4);
                p[3] = 255;
            }
        }
        all.push_back(std::move(bgra));
    }
    return all;
}

ui::TextureView view(const std::vector<std::uint8_t>& bgra) {
    return ui::TextureView{.texels = bgra,
                           .row_bytes = stride,
                           .format = ui::PixelFormat::bgra8_unorm,
                           .width = width,
                           .height = height};
}

void control_r(Capture& capture) {
    capture.process_event({Key::ControlLeft, true, false});
    capture.process_event({Key::KeyR, true, false});
    capture.process_event({Key::KeyR, false, false});
    capture.process_event({Key::ControlLeft, false, false});
}

// Stops the recording and waits for its clip; the clip's report.
std::optional<VideoSaved> stop(Capture& capture, const ui::TextureView& last) {
    control_r(capture);
    capture.update();
    capture.after_frame(last);
    std::optional<VideoSaved> saved;
    while (true) {
        capture.update();
        for (const Report& report : capture.take_reports()) {
            if (report.is<VideoSaved>()) saved = report.as<VideoSaved>();
        }
        if (!capture.rendering()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const Report& report : capture.take_reports()) {
        if (report.is<VideoSaved>()) saved = report.as<VideoSaved>();
    }
    return saved;
}

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// One game step of a recording, as fast as the game thread can go: the
// encoder cannot keep up, so most pictures are dropped at the queue, which
// is the cheap path; the copies into the ring happen every second step.
void BM_StepWhileRecording(benchmark::State& state) {
    const auto frames = pictures(8);
    const fs::path folder = scratch("velorin-live-bench");
    {
        CaptureSettings settings;
        settings.folder = folder;
        Capture capture(settings);
        control_r(capture);
        capture.update();
        capture.after_frame(view(frames[0]));
        std::size_t n = 0;
        for (auto _ : state) {
            capture.update();
            capture.audio(step_sound);
            capture.after_frame(view(frames[++n % frames.size()]));
        }
        const auto saved = stop(capture, view(frames[0]));
        if (!saved) state.SkipWithError("the clip was not saved");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_StepWhileRecording)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Thirty seconds at the game's pace of 60 steps a second; each step sleeps
// out what is left of its 1/60 s like the window's loop.
void BM_ThirtySecondRecording(benchmark::State& state) {
    const auto frames = pictures(30);
    const fs::path folder = scratch("velorin-live-thirty");
    constexpr int steps = 30 * 60;
    const auto period = std::chrono::microseconds(16'667);
    for (auto _ : state) {
        CaptureSettings settings;
        settings.folder = folder;
        Capture capture(settings);
        control_r(capture);
        capture.update();
        capture.after_frame(view(frames[0]));
        double worst_us = 0, total_us = 0;
        int late = 0;
        auto next = Clock::now();
        for (int n = 1; n <= steps; ++n) {
            next += period;
            const auto start = Clock::now();
            capture.update();
            capture.audio(step_sound);
            capture.after_frame(view(frames[n % frames.size()]));
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            worst_us = std::max(worst_us, us);
            total_us += us;
            if (Clock::now() > next) ++late;
            std::this_thread::sleep_until(next);
        }
        const auto finish_start = Clock::now();
        const auto saved = stop(capture, view(frames[0]));
        if (!saved) {
            state.SkipWithError("the clip was not saved");
            break;
        }
        state.counters["frames_dropped"] = static_cast<double>(saved->frames_dropped);
        state.counters["late_steps"] = late;
        state.counters["step_mean_us"] = total_us / steps;
        state.counters["step_worst_us"] = worst_us;
        state.counters["finish_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - finish_start).count();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_ThirtySecondRecording)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
