#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "audio/synth/breakpoints.hpp"
#include "audio/synth/voice_handle.hpp"
#include "audio/synth/wavetable.hpp"
#include "song/model/sound.hpp"
#include "song/model/wave_point.hpp"

namespace velorin {

// Vibrato and tremolo shapes of a voice; a null table means that modulation
// reads as flat (vibrato 0, tremolo at half depth).
struct LfoTables {
    std::shared_ptr<const Wavetable> vibrato;
    std::shared_ptr<const Wavetable> tremolo;
};

// Converts seconds to a count of 44100 Hz samples, saturating; negative and
// NaN give 0.
std::uint64_t seconds_to_samples(double seconds);

// The same for the float seconds of sounds and samples (envelope stages, trims,
// fades, loops): the product is formed in single precision, so 0.1 s is
// exactly 4410 samples.
std::uint64_t stage_samples(float seconds);

// One synthesised note of a `Sound`: mono float samples at 44100 Hz. A voice
// belongs to the thread that pulls it; after construction it never allocates.
//
// A note of a layer, with the sound's tables built once per render:
//   auto tables = voice_tables(bank, sound);                  // synth/resolve.hpp
//   Voice v = note_voice(sound, *tables,
//                        frequency_envelope(note, tuning, root_hz, detune),
//                        volume_envelope(note, jitter_volume), length);
//   std::vector<float> samples = v.render();                 // or next()/fill()
// A held key: `sound_sustained(bank, name, semitones)` gives the voice and
// its handle; `handle.release()` starts the fade.
class Voice {
  public:
    // Note length that marks a held voice (no end until released).
    static constexpr std::uint64_t held = std::numeric_limits<std::uint64_t>::max();

    // A note of known length. Pitch points hold frequencies in Hz and volume
    // points gain factors, both over positions that are fractions of the note.
    static Voice ramped(Sound sound, std::vector<WavePoint> pitch_points,
                        std::vector<WavePoint> volume_points, std::chrono::nanoseconds duration);

    // A voice that sounds at `frequency` until its handle is released, then
    // fades over max(decay, release, 662 samples).
    static std::pair<Voice, VoiceHandle> sustained(Sound sound, float frequency);

    // Builders: the harmonic tables (one per harmonic, in order) and the LFO
    // tables. A harmonic without a table is silent.
    Voice with_tables(WavetableList tables) &&;
    Voice with_lfo_tables(LfoTables tables) &&;

    // The amplitude envelope at the current sample.
    float envelope() const;

    // The next sample, or nothing once the voice has ended.
    std::optional<float> next();

    // Writes up to out.size() samples; returns how many were written (fewer
    // only when the voice ended).
    std::size_t fill(std::span<float> out);

    // Every remaining sample of a voice that ends by itself; a held voice
    // renders nothing.
    std::vector<float> render();

    // (note length + release)/44100 s; nothing for a held voice.
    std::optional<std::chrono::nanoseconds> total_duration() const;

    // Samples a one-shot voice produces in total (note length + release).
    std::uint64_t total_samples() const;

    static constexpr std::uint32_t sample_rate() { return 44100; }
    std::uint64_t note_samples() const { return length_; }
    std::uint64_t position() const { return n_; }
    const Sound& sound() const { return sound_; }

  private:
    struct HarmonicState {
        float ratio = 1.0f;
        float amplitude = 0.0f;
        float duty = 0.0f;
        double cycles = 0.0;  // phase of this harmonic in periods, kept in [0, 1)
        float gain = 1.0f;    // a struck string's own fall of this partial
        float fall = 1.0f;    // the gain's factor per sample
    };

    // The two stages of a struck string's fall, each a per-sample factor.
    struct StrikeStages {
        bool on = false;
        float fast_share = 0.0f;
        float fast = 1.0f, fast_step = 1.0f;
        float slow = 1.0f, slow_step = 1.0f;

        float next() {
            const float level = fast_share * fast + (1.0f - fast_share) * slow;
            fast = fast > 1e-9f ? fast * fast_step : 0.0f;
            slow = slow > 1e-9f ? slow * slow_step : 0.0f;
            return level;
        }
    };

    // A cascade of one-pole low-pass stages.
    struct Cascade {
        std::uint32_t stages = 0;
        float coefficient = 0.0f;
        std::array<float, 4> state{};

        float run(float x) {
            for (std::uint32_t k = 0; k < stages; ++k) {
                state[k] += (x - state[k]) * coefficient;
                x = state[k];
            }
            return x;
        }
        // The same over a block, one stage at a time.
        void run_block(float* x, std::size_t count) {
            for (std::uint32_t k = 0; k < stages; ++k) {
                float s = state[k];
                for (std::size_t i = 0; i < count; ++i) {
                    s += (x[i] - s) * coefficient;
                    x[i] = s;
                }
                state[k] = s;
            }
        }
    };

    // Voices render in blocks of at most this many samples, each stage of
    // the synthesis a loop over the block with its choices made once.
    static constexpr std::size_t block = 256;

    Voice() = default;
    void prepare();
    void prepare_strike();
    float level(std::uint64_t n) const;
    // The samples at n_ .. n_ + count (count <= block) into out.
    void render_block(float* out, std::size_t count);
    void envelope_block(float* out, std::size_t count) const;
    // The phase advance of every sample of the block; true when it is the
    // same for all of them (then only advance[0] is written).
    bool advance_block(double* advance, std::size_t count);
    void harmonics_block(const double* advance, bool constant, float* sum, std::size_t count);
    void noise_block(float* out, std::size_t count);
    void filter_block(float* samples, std::size_t count);

    std::uint64_t length_ = 0;  // note length N in samples
    double inverse_length_ = 0.0;
    std::uint64_t n_ = 0;
    std::uint64_t attack_ = 0, decay_ = 0, release_ = 0, sweep_ = 0;
    std::vector<WavePoint> pitch_points_;
    std::vector<WavePoint> volume_points_;
    BreakpointReader pitch_reader_;
    BreakpointReader volume_reader_;
    Sound sound_;
    WavetableList tables_;
    LfoTables lfo_;
    std::vector<HarmonicState> harmonics_;

    // Noise generator and its optional filter block.
    std::uint32_t noise_state_ = 0x12345678u;
    bool noise_filtered_ = false;
    bool noise_highpass_on_ = false;
    float highpass_coefficient_ = 0.0f;
    float highpass_state_ = 0.0f;
    Cascade noise_lowpass_;

    StrikeStages strike_;

    // Swept tone filter.
    float filter_base_ = 0.0f;
    float filter_sweep_ = 0.0f;
    float filter_correction_ = 1.0f;
    float filter_last_cutoff_ = -1.0f;
    Cascade tone_;

    // Held-voice state.
    bool held_ = false;
    bool releasing_ = false;
    std::uint64_t release_start_ = 0;
    std::uint64_t release_fade_ = 0;
    std::optional<VoiceHandle> handle_;
};

}  // namespace velorin
