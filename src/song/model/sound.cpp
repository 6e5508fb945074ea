/*
 * Supplies the built-in instruments and the fixed names that go with sounds. A lookup by name
 * yields either the concert piano or a plain one-harmonic sound for a standard waveform. Each call
 * builds a new Sound, so a caller may alter its copy freely.
 */
#include "song/model/sound.hpp"

#include <array>
#include <cmath>

namespace velorin {

// Both bounds must be infinite with the right sign; a finite bound, however wide, does not count.
bool SampleZone::covers_all() const {
    return std::isinf(low) && low < 0.0f && std::isinf(high) && high > 0.0f;
}

std::string_view voice_parameter_name(VoiceParameter kind) {
    switch (kind) {
        case VoiceParameter::FormantShift:
            return "formant-shift";
        case VoiceParameter::Tilt:
            return "tilt";
        case VoiceParameter::Breathiness:
            return "breathiness";
        case VoiceParameter::Vibrato:
            return "vibrato";
    }
    // Reached only by a value outside the listed enumerators.
    return "formant-shift";
}

bool is_standard_waveform(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kNames{"sine", "triangle",    "saw",
                                                            "hill", "soft_square", "hard_square"};
    for (std::string_view known : kNames) {
        if (known == name) return true;
    }
    return false;
}

// Names that are neither the piano nor a standard waveform give nullopt.
std::optional<Sound> default_instrument(std::string_view name) {
    if (name == concert_piano_name) return concert_piano();
    if (!is_standard_waveform(name)) return std::nullopt;
    Sound sound;
    sound.harmonics.push_back(Harmonic{std::string(name), 1.0f, 1.0f, 0.0f});
    sound.attack = Envelope{0.004f, kLinear};
    sound.decay = Envelope{0.04f, kEase};
    sound.release = Envelope{0.0f, kEase};
    sound.sustain = 1.0f;
    sound.volume = 0.4f;
    return sound;
}

}  // namespace velorin

namespace velorin {

Sound concert_piano() {
    // Partial strengths of a string struck near an eighth of its length, and
    // the stretch of a real string's overtones (inharmonicity B = 0.00025).
    static constexpr std::array<float, 20> strengths{
        1.0f,   0.70f,  0.46f,  0.36f,  0.26f,  0.19f,  0.12f,  0.075f, 0.085f, 0.07f,
        0.055f, 0.045f, 0.036f, 0.029f, 0.023f, 0.018f, 0.014f, 0.011f, 0.008f, 0.006f};
    constexpr double stretch = 0.00025;
    Sound sound;
    for (std::size_t i = 0; i < strengths.size(); ++i) {
        const double k = static_cast<double>(i + 1);
        // Dividing by 1 + stretch puts the first partial at exactly 1, so the stretch does not
        // detune the note itself. Higher partials drift sharp: the twentieth lands near 20.97
        // instead of 20.
        const double ratio = k * std::sqrt((1.0 + stretch * k * k) / (1.0 + stretch));
        sound.harmonics.push_back(Harmonic{"sine", static_cast<float>(ratio), strengths[i], 0.0f});
    }
    // The second and third strings of a note, a few cents apart, beat slowly
    // against the first.
    sound.harmonics.push_back(Harmonic{"sine", 1.0009f, 0.18f, 0.0f});
    // The stretched second partial sits near 2.00075, so this one is about 0.00135 higher. At 440
    // Hz that beats about 0.6 times a second, and the pair at the fundamental about 0.4 times.
    sound.harmonics.push_back(Harmonic{"sine", 2.0021f, 0.1f, 0.0f});
    sound.attack = Envelope{0.002f, kLinear};
    // No decay is assigned here, so it keeps the default of Sound, unlike in default_instrument().
    sound.release = Envelope{0.3f, kEaseOut};
    sound.sustain = 1.0f;
    sound.volume = 0.4f;
    // Designated initializers must follow the declaration order of Strike's fields, so reordering
    // them there breaks this line.
    sound.strike = Strike{.fast_share = 0.62f,
                          .fast_time = 0.07f,
                          .slow_db = 6.0f,
                          .slow_pitch = 0.5f,
                          .partial_db = 4.0f,
                          .velocity_tone = 0.25f,
                          .top_hz = 16000.0f};
    return sound;
}

}  // namespace velorin
