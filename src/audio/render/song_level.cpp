#include "audio/render/song_level.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "audio/mixer/loudness.hpp"
#include "audio/render/offline_mix.hpp"
#include "audio/render/song_render.hpp"

namespace velorin {

namespace {

// The song is mixed this much quieter for measuring, so that the mix's soft
// clip never bends it; the measurement is scaled back up.
constexpr float measuring_master = 1.0f / 64.0f;

// A sample peak this far under the true-peak ceiling leaves room for the
// peaks between samples, and keeps the levelled mix under the soft clip's
// knee (0.8, about -1.9 dBFS).
constexpr double sample_headroom_db = 1.0;

constexpr int max_attempts = 5;
constexpr double loudness_tolerance = 0.2;  // LU

float from_db(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

}  // namespace

LevelCurve limiter_curve(std::span<const float> stereo, float gain, float ceiling) {
    const std::size_t frames = stereo.size() / 2;
    constexpr std::size_t ahead = limiter_lookahead_frames;
    // The gain each frame may have at most.
    std::vector<float> need(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const float peak = std::max(std::fabs(stereo[2 * f]), std::fabs(stereo[2 * f + 1])) * gain;
        need[f] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // The least of them over the look-ahead [f, f + ahead], released slowly:
    // a sliding minimum over a queue of rising values.
    std::vector<float> held(frames);
    std::deque<std::size_t> rising;
    const double release = 1.0 - std::exp(-1.0 / (limiter_release_seconds * 44100.0));
    double released = 1.0;
    for (std::size_t j = 0; j < frames + ahead; ++j) {
        if (j < frames) {
            while (!rising.empty() && need[rising.back()] >= need[j]) rising.pop_back();
            rising.push_back(j);
        }
        if (j < ahead) continue;
        const std::size_t f = j - ahead;
        while (rising.front() < f) rising.pop_front();
        released = std::min<double>(need[rising.front()], released + (1.0 - released) * release);
        held[f] = static_cast<float>(released);
    }
    // A moving average over [f - ahead, f]: every frame of it holds at most
    // need[f] (their look-ahead reaches f), so the average does too, and the
    // gain glides into a peak instead of stepping.
    double sum = static_cast<double>(ahead);  // frames before the first count as 1
    for (std::size_t f = 0; f < frames; ++f) {
        sum += held[f];
        need[f] = static_cast<float>(sum / static_cast<double>(ahead + 1));
        sum -= f >= ahead ? held[f - ahead] : 1.0;
    }
    // Node k stands at frame 32k with the least gain of the two spans it
    // joins, so the interpolated gain never exceeds the one needed.
    constexpr std::size_t step = LevelCurve::frames_per_node;
    auto nodes = std::make_shared<std::vector<float>>(frames / step + 2, gain);
    for (std::size_t k = 0; k < nodes->size(); ++k) {
        const std::size_t from = k == 0 ? 0 : (k - 1) * step;
        const std::size_t to = std::min(frames, (k + 1) * step);
        float least = 1.0f;
        for (std::size_t f = from; f < to; ++f) least = std::min(least, need[f]);
        (*nodes)[k] = gain * least;
    }
    LevelCurve curve;
    curve.after = frames > 0 ? gain * need[frames - 1] : gain;
    curve.nodes = std::move(nodes);
    return curve;
}

void apply_level(std::span<float> stereo, const LevelCurve& curve) {
    for (std::size_t f = 0; f < stereo.size() / 2; ++f) {
        const float gain = curve.at(f);
        stereo[2 * f] = soft_clip(stereo[2 * f] * gain);
        stereo[2 * f + 1] = soft_clip(stereo[2 * f + 1] * gain);
    }
}

void level_song(RenderedSong& song) {
    song.level.reset();
    auto frames = mix_frames(song, RenderLimits{}.max_layer_frames);
    if (!frames || *frames == 0) return;
    std::vector<float> mix = mix_song(song, *frames, measuring_master);
    for (float& x : mix) x /= measuring_master;
    const auto measured = measure_loudness(mix);
    if (!measured || !std::isfinite(measured->integrated)) return;

    SongLevel level;
    level.measured = *measured;
    level.gain_db = std::clamp(target_loudness_lufs - measured->integrated, -max_level_gain_db,
                               max_level_gain_db);
    double ceiling_db = true_peak_ceiling_dbtp - sample_headroom_db;
    std::vector<float> played(mix.size());
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        level.curve = limiter_curve(mix, from_db(level.gain_db), from_db(ceiling_db));
        std::copy(mix.begin(), mix.end(), played.begin());
        apply_level(played, level.curve);
        const auto reading = measure_loudness(played);
        if (!reading) return;
        level.levelled = *reading;
        if (reading->true_peak > true_peak_ceiling_dbtp) {
            // Peaks between samples rose above the ceiling: limit lower.
            ceiling_db -= reading->true_peak - true_peak_ceiling_dbtp + 0.1;
            continue;
        }
        const double missing = target_loudness_lufs - reading->integrated;
        if (std::fabs(missing) <= loudness_tolerance) break;
        // The limiter took loudness off the peaks: raise the gain for it.
        const double next =
            std::clamp(level.gain_db + missing, -max_level_gain_db, max_level_gain_db);
        if (next == level.gain_db) break;
        level.gain_db = next;
    }
    // Out of attempts: the ceiling wins over the loudness.
    for (int attempt = 0;
         attempt < max_attempts && level.levelled.true_peak > true_peak_ceiling_dbtp; ++attempt) {
        ceiling_db -= level.levelled.true_peak - true_peak_ceiling_dbtp + 0.1;
        level.curve = limiter_curve(mix, from_db(level.gain_db), from_db(ceiling_db));
        std::copy(mix.begin(), mix.end(), played.begin());
        apply_level(played, level.curve);
        const auto reading = measure_loudness(played);
        if (!reading) return;
        level.levelled = *reading;
    }
    song.level = std::move(level);
}

}  // namespace velorin
