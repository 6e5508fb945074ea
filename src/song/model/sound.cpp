#include "song/model/sound.hpp"

#include <array>
#include <cmath>

namespace velorin {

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

std::optional<Sound> default_instrument(std::string_view name) {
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
