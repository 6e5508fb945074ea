// velorin-track play --capture as a whole program through SDL's dummy
// driver: the captured mix has the song's pitch and the song's length.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace velorin {
namespace {

namespace fs = std::filesystem;

struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

Wav read_wav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Wav wav;
    if (!file) return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return wav;
}

TEST(TrackPlay, CaptureHasTheSongsPitchAndLength) {
    const velorin::testing::TempDir folder;
    const fs::path work = folder.path();
    {
        // An A at 440 Hz an octave up (880 Hz) for two beats at 120 bpm: 1 s.
        std::ofstream song(work / "song.track");
        song << "# Songs\n\n## main\ntempo 120\nlength 2\nlayer tone\n\n# Layers\n\n## tone\nsine "
                "0 12 2\n";
    }
    const std::string command = std::string("SDL_AUDIODRIVER=dummy '") + VELORIN_BINARY_DIR +
                                "/velorin-track' play '" + (work / "song.track").string() +
                                "' --capture '" + (work / "out.wav").string() + "' 2>'" +
                                (work / "err").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Wav wav = read_wav(work / "out.wav");
    ASSERT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.channels, 2);

    // Where it sounds: above a hundredth of its peak.
    float top = 0.0f;
    for (float s : wav.samples) top = std::max(top, std::fabs(s));
    ASSERT_GT(top, 0.05f);
    const std::size_t frames = wav.samples.size() / 2;
    std::size_t first = frames, last = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        if (std::fabs(wav.samples[2 * f]) > 0.01f * top) {
            first = std::min(first, f);
            last = f;
        }
    }
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first) / 48000.0, 1.0, 0.01);
    // The whole song is in it: the capture ends in silence after the music.
    EXPECT_LT(last + 1000, frames) << "the end of the music was cut off";

    // Rising zero crossings of the left channel over the sounding part.
    std::vector<double> at;
    for (std::size_t f = first + 1; f <= last; ++f) {
        const float a = wav.samples[2 * (f - 1)], b = wav.samples[2 * f];
        if (a < 0.0f && b >= 0.0f) at.push_back(static_cast<double>(f - 1) + a / (a - b));
    }
    ASSERT_GT(at.size(), 100u);
    EXPECT_NEAR((at.size() - 1) * 48000.0 / (at.back() - at.front()), 880.0, 1.0);
}

}  // namespace
}  // namespace velorin
