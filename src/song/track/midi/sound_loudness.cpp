/*
 * Turns the loudness table into one gain factor per sound. The factors are computed together on
 * the first balance request and then only looked up. Sounds outside the kit are matched to the
 * reference one by one, while the kit's sounds share a single gain, which leaves their differences
 * from each other intact. The map's keys are views of the table's names, so that text has to
 * outlive the map.
 */
#include "song/track/midi/sound_loudness.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace velorin {

namespace {

constexpr std::array<std::string_view, 16> kDrumSounds = {
    "kick",       "tom",          "snare",    "clap",       "rim",       "hihat",
    "openhat",    "kick_soft",    "tom_soft", "snare_soft", "clap_soft", "rim_soft",
    "hihat_soft", "openhat_soft", "taiko",    "noise_hit",
};

// The kit is balanced as one by the sounds that carry a beat.
constexpr std::array<std::string_view, 2> kKitReference = {"kick", "snare"};

constexpr float kMaxBalance = 32.0f;

float from_db(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

std::unordered_map<std::string_view, float> build_balances() {
    std::unordered_map<std::string_view, float> out;
    const auto reference = sound_loudness(kBalanceReference);
    // Without a row for the reference the map stays empty, and sound_balance then answers 1 for
    // every sound.
    if (!reference) return out;
    double kit_power = 0.0;
    int kit_count = 0;
    for (const std::string_view sound : kKitReference) {
        if (const auto lufs = sound_loudness(sound)) {
            // Averages power, not decibels: rows at -10 and -20 give (0.1 + 0.01) / 2 = 0.055,
            // about -12.6 instead of -15.
            kit_power += std::pow(10.0, *lufs / 10.0);
            ++kit_count;
        }
    }
    const double kit = kit_count > 0 ? 10.0 * std::log10(kit_power / kit_count) : *reference;
    for (const SoundLoudness& row : sound_loudness_table()) {
        const bool in_kit =
            is_drum_sound(row.sound) && row.sound != "taiko" && row.sound != "noise_hit";
        // With the reference at -20 and the kit at -16, a kit sound gets -20 - 10 + 16 = -14 dB, a
        // factor of about 0.2.
        const double gain = in_kit ? *reference + kDrumKitOffsetDb - kit : *reference - row.lufs;
        out.emplace(row.sound, std::clamp(from_db(gain), 1.0f / kMaxBalance, kMaxBalance));
    }
    return out;
}

}  // namespace

std::optional<float> sound_loudness(std::string_view sound) {
    for (const SoundLoudness& row : sound_loudness_table()) {
        if (row.sound == sound) return row.lufs;
    }
    return std::nullopt;
}

bool is_drum_sound(std::string_view sound) {
    return std::find(kDrumSounds.begin(), kDrumSounds.end(), sound) != kDrumSounds.end();
}

float sound_balance(std::string_view sound) {
    static const std::unordered_map<std::string_view, float> balances = build_balances();
    const auto found = balances.find(sound);
    return found == balances.end() ? 1.0f : found->second;
}

}  // namespace velorin
