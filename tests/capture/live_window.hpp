#pragma once
// A stand-in for the game window's picture in the live-capture suites:
// BGRA rows with a stride wider than the row, as a Cairo surface keeps them,
// whose content moves from frame to frame.
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "capture/live/capture.hpp"
#include "ui/shot/headless.hpp"

namespace velorin::capture::testing {

class WindowPicture {
  public:
    WindowPicture(std::uint32_t width, std::uint32_t height,
                  ui::PixelFormat format = ui::PixelFormat::bgra8_unorm)
        : width_(width), height_(height), format_(format), stride_(width * 4 + 64) {
        bytes_.resize(stride_ * height_);
        draw(0);
    }

    // Byte i of pixel (x, y): channel values that tell pixels and frames apart.
    static std::uint8_t channel(std::uint32_t x, std::uint32_t y, std::uint32_t i,
                                std::uint32_t frame) {
        return static_cast<std::uint8_t>(x * 3 + y * 5 + i * 67 + frame * 9);
    }

    void draw(std::uint32_t frame) {
        for (std::uint32_t y = 0; y < height_; ++y) {
            for (std::uint32_t x = 0; x < width_; ++x) {
                std::uint8_t* p = &bytes_[y * stride_ + x * 4];
                for (std::uint32_t i = 0; i < 3; ++i) p[i] = channel(x, y, i, frame);
                p[3] = 0x80;  // never trusted: the window is opaque
            }
        }
    }

    ui::TextureView view() const {
        return ui::TextureView{.texels = bytes_,
                               .row_bytes = stride_,
                               .format = format_,
                               .width = width_,
                               .height = height_};
    }

  private:
    std::uint32_t width_, height_;
    ui::PixelFormat format_;
    std::size_t stride_;
    std::vector<std::uint8_t> bytes_;
};

inline KeyEvent press(Key key, bool repeat = false) {
    return KeyEvent{key, true, repeat};
}
inline KeyEvent release(Key key) {
    return KeyEvent{key, false, false};
}

// Runs the capture's per-step update until its workers are done (a few
// seconds at most), gathering the reports on the way.
inline std::vector<Report> settle(Capture& capture) {
    std::vector<Report> reports;
    for (int i = 0; i < 1000; ++i) {
        capture.update();
        for (Report& r : capture.take_reports()) reports.push_back(std::move(r));
        if (!capture.rendering()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    capture.update();
    for (Report& r : capture.take_reports()) reports.push_back(std::move(r));
    return reports;
}

}  // namespace velorin::capture::testing
