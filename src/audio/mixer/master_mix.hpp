#pragma once
// The song's own source: the pre-rendered layer buffers mixed block by block
// at 44100 Hz with per-layer volume, pan and low-pass cutoff from the
// SharedMix, a self-loop or a hand-over to a follower mix at fixed frames,
// stingers on top, the master volume and the soft clip; it counts frames for
// the song clock. A hold brings it to rest at a frame, with a 30 ms fade on
// either side.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/mixer/channel.hpp"
#include "audio/mixer/level_curve.hpp"
#include "audio/mixer/shared_mix.hpp"
#include "audio/mixer/source.hpp"
#include "audio/synth/pan.hpp"

namespace velorin {

// One rendered layer: interleaved stereo at 44100 Hz, shared and immutable.
using MixBuffer = std::shared_ptr<const std::vector<float>>;

struct MixerLayer {
    MixBuffer buffer;
    bool loops = false;
    std::size_t loop_start = 0;  // sample index, even
    std::size_t position = 0;    // sample index, even
};

// Per layer, private to the audio thread.
struct LayerSlot {
    float volume = 1.0f;
    float pan = 0.0f;
    PanGains gains{1.0f, 1.0f};
    bool filtered = false;  // started with a cutoff above 0
    float coefficient = 0.0f;
    float target_cutoff = -1.0f;  // the cutoff `target_coefficient` was computed for
    float target_coefficient = 0.0f;
    float left = 0.0f, right = 0.0f;  // filter states
    // Read from the shared block at the start of each block of frames.
    float volume_target = 1.0f;
    float pan_target = 0.0f;
    // This block: a settled filter over a stretch of its buffer, run
    // together with other such layers.
    bool grouped = false;
};

// A short buffer played once on top of the layers, `start_frame` on.
struct Stinger : Disposable {
    MixBuffer buffer;
    std::uint64_t start_frame = 0;
    std::uint64_t delay = 0;
    std::size_t position = 0;
};

using StingerQueue = Channel<Stinger, 16>;
struct MixState;
using FollowerQueue = Channel<MixState, 4>;

// Everything one song's mix holds; a follower replaces it as a whole. Built
// on the game thread, owned by the audio thread once sent, and handed back
// through the spent queue to be destroyed on the game thread.
struct MixState : Disposable {
    ~MixState() override;

    std::vector<MixerLayer> layers;
    std::vector<LayerSlot> slots;
    std::shared_ptr<SharedMix> shared;
    LevelCurve level;  // the song's loudness gain; inactive: gain 1
    std::uint64_t frame = 0;
    std::uint64_t run = 0;  // frames since the start or the last self-loop jump
    std::optional<std::uint64_t> loop_start_frame;  // the self-loop, with its end
    std::uint64_t loop_end_frame = 0;
    std::optional<std::uint64_t> follower_frame;  // a follower may take over from here
    // As a follower: the frame of the running mix at which it takes over
    // (a mid-song jump's trigger); none: that mix's follower frame.
    std::optional<std::uint64_t> take_over_frame;
    std::shared_ptr<FollowerQueue> followers;  // receiving end
    // The follower received last, waiting for its frame; owned. One that
    // arrives later replaces it (the game sends a mid-song jump's follower
    // after the song's end follower, never before).
    MixState* pending = nullptr;
    std::shared_ptr<StingerQueue> stingers;  // receiving end
    std::array<Stinger*, 16> active{};       // playing stingers, owned
    std::size_t active_count = 0;
};

// What the player builds on the game thread for one song.
struct MixSetup {
    std::vector<MixerLayer> layers;
    std::vector<LayerControls> controls;  // initial, one per layer
    std::shared_ptr<SharedMix> shared;
    LevelCurve level;
    std::uint64_t start_frame = 0;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> self_loop;  // start, end frame
    std::optional<std::uint64_t> follower_frame;
    std::optional<std::uint64_t> take_over_frame;  // as a follower; see MixState
    std::shared_ptr<FollowerQueue> followers;
    std::shared_ptr<StingerQueue> stingers;
};

// Game thread: the state a mix (or a follower) starts from, every layer
// already moved to the start frame.
std::unique_ptr<MixState> make_mix_state(MixSetup setup);

// Moves every layer to frame `frame`: a looping layer wraps into its loop,
// any position is capped at the buffer's end.
void seek_layers(std::vector<MixerLayer>& layers, std::uint64_t frame);

class MasterMix : public Source {
  public:
    // `spent` takes what the audio thread lets go of (a replaced state,
    // finished stingers).
    MasterMix(std::unique_ptr<MixState> state, SpentQueue* spent);
    ~MasterMix() override;

    std::size_t fill(std::span<float> out) override;
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 2; }

    // The state in use (tests).
    const MixState& state() const { return *state_; }

  private:
    // Frames mixed at most in one go, between the frames where something happens.
    static constexpr std::size_t block_frames = 256;

    // Filtered layers whose filters run side by side.
    static constexpr std::size_t group_size = 4;

    std::size_t frames_to_event(const MixState& state) const;
    std::size_t frames_to_end_or_loop(const MixState& state) const;
    static void prepare_layer(MixerLayer& layer, LayerSlot& slot, std::size_t index,
                              const SharedMix* shared, std::size_t frames);
    void mix_layer(MixerLayer& layer, LayerSlot& slot, float* sum, std::size_t frames);
    void mix_layers(MixState& state, float* sum, std::size_t frames);
    void mix_stingers(MixState& state, float* sum, std::size_t frames);
    bool ended(const MixState& state) const;
    void receive_followers(MixState& state);
    bool take_over(MixState*& state);
    void take_stingers(MixState& state);
    void retire(Disposable* item);
    void flush_retired();
    // The frames of this block up to where a hold set too late has faded out.
    std::size_t frames_before_rest(std::uint64_t frame, std::uint64_t hold, std::size_t n) const;
    // Scales the block by the hold's fade: down to rest at `hold`, back up
    // once it is cleared.
    void fade_for_hold(float* out, std::size_t n, std::uint64_t frame, std::uint64_t hold);

    MixState* state_;
    SpentQueue* spent_;
    // Waiting for room in the spent queue, which the game thread drains every
    // frame: a chain through the items themselves, oldest first, so that
    // however many wait none is leaked or freed here.
    Disposable* retired_first_ = nullptr;
    Disposable* retired_last_ = nullptr;
    bool done_ = false;
    // The gain of the hold's fade (1 while playing, 0 at rest); in double so
    // that the steps land on their ends.
    double hold_gain_ = 1.0;
    bool sounded_ = false;                       // frames have been mixed
    std::array<float, 2 * block_frames> sum_{};  // one block of layers and stingers
    std::array<std::array<float, 2 * block_frames>, group_size> filtered_{};  // a group's output
};

}  // namespace velorin
