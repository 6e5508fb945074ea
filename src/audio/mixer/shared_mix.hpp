#pragma once
// The control block of a running song mix. Written by the game thread
// (targets, master volume, the follower flag) and by the audio thread (the
// frame position); every cell is one atomic value with relaxed ordering, and
// the mix smooths every change it reads.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velorin {

struct LayerControls {
    float volume = 1.0f;
    float pan = 0.0f;     // −1..1
    float cutoff = 0.0f;  // Hz; 0 = no filter
};

class SharedMix {
  public:
    SharedMix(const std::vector<LayerControls>& initial, float master_volume);

    std::size_t layer_count() const { return count_; }

    // Every setter ignores a layer index past the layer count.
    void set_layer_volume(std::size_t layer, float volume);
    // Clamped to [−1, 1].
    void set_layer_pan(std::size_t layer, float pan);
    // Written only while the layer's cutoff target is above 0 (a layer without
    // a filter never gets one); stores max(cutoff, 0).
    void set_layer_cutoff(std::size_t layer, float cutoff);
    // Read by the mix for every layer on every frame, hence inline; 0 past the count.
    float layer_volume(std::size_t layer) const {
        return layer < count_ ? layers_[layer].volume.load(std::memory_order_relaxed) : 0.0f;
    }
    float layer_pan(std::size_t layer) const {
        return layer < count_ ? layers_[layer].pan.load(std::memory_order_relaxed) : 0.0f;
    }
    float layer_cutoff(std::size_t layer) const {
        return layer < count_ ? layers_[layer].cutoff.load(std::memory_order_relaxed) : 0.0f;
    }

    void set_master_volume(float volume) { master_.store(volume, std::memory_order_relaxed); }
    float master_volume() const { return master_.load(std::memory_order_relaxed); }

    // The song clock in mixed frames; written by the mix after every frame.
    void set_position(std::uint64_t frames) { position_.store(frames, std::memory_order_relaxed); }
    std::uint64_t position() const { return position_.load(std::memory_order_relaxed); }
    // Frames mixed since the mix started or last jumped back (its self-loop):
    // the song clock never takes back more than these.
    void set_run(std::uint64_t frames) { run_.store(frames, std::memory_order_relaxed); }
    std::uint64_t run() const { return run_.load(std::memory_order_relaxed); }

    // Keep running after the layers end: a follower mix is on its way.
    void set_expects_follower(bool on) { follower_.store(on, std::memory_order_relaxed); }
    bool expects_follower() const { return follower_.load(std::memory_order_relaxed); }

    // The frame at which the mix comes to rest: it fades out over the 30 ms
    // before it, then plays silence and stands still (its clock with it)
    // until the hold is cleared, when it fades back in from there.
    static constexpr std::uint64_t no_hold = UINT64_MAX;
    void set_hold(std::uint64_t frame) { hold_.store(frame, std::memory_order_relaxed); }
    void clear_hold() { hold_.store(no_hold, std::memory_order_relaxed); }
    std::uint64_t hold() const { return hold_.load(std::memory_order_relaxed); }

    // Set by the mix once it has ended (nothing left to play).
    void set_ended() { ended_.store(true, std::memory_order_relaxed); }
    bool ended() const { return ended_.load(std::memory_order_relaxed); }

  private:
    struct Cells {
        std::atomic<float> volume{1.0f};
        std::atomic<float> pan{0.0f};
        std::atomic<float> cutoff{0.0f};
    };
    std::size_t count_ = 0;
    std::unique_ptr<Cells[]> layers_;
    std::atomic<std::uint64_t> position_{0};
    std::atomic<std::uint64_t> run_{0};
    std::atomic<std::uint64_t> hold_{no_hold};
    std::atomic<float> master_{1.0f};
    std::atomic<bool> follower_{false};
    std::atomic<bool> ended_{false};
};

}  // namespace velorin
