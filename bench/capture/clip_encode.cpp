// Clip encoding at the game's size: the colour conversion alone, the whole
// per-picture path of the encoder (convert, H.264, MP4), and a complete
// five-second offscreen clip through the recorder's thread. Pictures are
// made up front, so drawing costs only a copy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/encode.hpp"
#include "capture/record.hpp"
#include "capture/yuv.hpp"

namespace {

using namespace velorin::capture;
namespace fs = std::filesystem;

constexpr std::uint32_t width = 1280, height = 720;

// A moving scene with edges and gradients, closer to a game screen than noise.
std::vector<std::vector<std::uint8_t>> pictures(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> all;
    for (std::size_t n = 0; n < count; ++n) {
        std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
                const bool note = ((x / 160) % 2 == 0) && ((y + n * 12) % 180 < 40);
                p[0] = note ? 250 : static_cast<std::uint8_t>(x * 255 / width);
                p[1] = note ? 200 : static_cast<std::uint8_t>(y * 255 / height);
                p[2] = static_cast<std::uint8_t>((x + y + n * 8) / 4);
                p[3] = 255;
            }
        }
        all.push_back(std::move(rgba));
    }
    return all;
}

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

void BM_RgbaToYuv420(benchmark::State& state) {
    const auto frames = pictures(1);
    Yuv420 out;
    for (auto _ : state) {
        rgba_to_yuv420(frames[0], width, height, out);
        benchmark::DoNotOptimize(out.y.data());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RgbaToYuv420)->Unit(benchmark::kMillisecond);

// One picture per iteration through convert, encode and mux on this thread;
// each run of 150 pictures is one clip.
void BM_EncodePicture(benchmark::State& state) {
    const auto frames = pictures(30);
    const fs::path path = scratch("velorin-bench-clip") += ".mp4";
    const Format format = *Format::offscreen(width, height).with_fps(30);
    std::optional<ClipEncoder> clip;
    std::uint64_t index = 0;
    for (auto _ : state) {
        if (!clip) {
            state.PauseTiming();
            clip.emplace(std::move(*ClipEncoder::create(path, format)));
            index = 0;
            state.ResumeTiming();
        }
        if (!clip->push_video(index * 2, frames[index % frames.size()])) {
            state.SkipWithError("encode failed");
            break;
        }
        if (++index == 150) {
            (void)std::move(*clip).finish(300);
            clip.reset();
        }
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    clip.reset();
    fs::remove(path);
}
BENCHMARK(BM_EncodePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

class Prepared : public PictureSource {
  public:
    explicit Prepared(const std::vector<std::vector<std::uint8_t>>& frames) : frames_(frames) {}
    std::expected<void, CaptureError> draw(const PictureRequest& picture) override {
        const auto& frame = frames_[picture.index % frames_.size()];
        std::memcpy(picture.rgba.data(), frame.data(), frame.size());
        return {};
    }

  private:
    const std::vector<std::vector<std::uint8_t>>& frames_;
};

// The offscreen recording of `--record DIR --seconds 5 --fps 30` at 1280 × 720,
// less the game's drawing.
void BM_RecordFiveSecondClip(benchmark::State& state) {
    const auto frames = pictures(30);
    Prepared source(frames);
    ClipRequest request;
    request.folder = scratch("velorin-bench-record");
    for (auto _ : state) {
        if (!record(source, request)) {
            state.SkipWithError("record failed");
            break;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 150,
                                                    benchmark::Counter::kIsRate);
    fs::remove_all(request.folder);
}
BENCHMARK(BM_RecordFiveSecondClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
