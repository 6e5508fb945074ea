/*
 * Supplies sampled notes with decoded recordings, cut and shaped as their entries ask. Two maps
 * share one mutex: files_ holds one decode per path and channel, and prepared_ holds the result
 * for each combination of file and settings. load looks in prepared_ first, then gets the decode
 * and runs prepare_sample on it. Decoding and preparing happen outside the lock, so a worker waits
 * for another only briefly at the maps, or when both want the same undecoded file.
 */
#include "audio/sampler/sample_cache.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <set>

#include "audio/sampler/stretch.hpp"
#include "audio/synth/voice.hpp"

namespace velorin {
namespace {

// Sample counts from the entry's float seconds, like envelope lengths.
std::uint64_t samples_of(float seconds) {
    return stage_samples(seconds);
}

// Times beyond the end are clamped to the length, so the result can be used as an end position but
// not always as an index.
std::size_t position_of(float seconds, std::size_t length) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(samples_of(seconds), length));
}

std::string settings_key(const std::string& path, const Sample& s) {
    // Floats enter the key as bit patterns, so two settings that differ in the last bit never
    // share an entry through rounded text.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    std::string key = path;
    key += '\n';
    // The flag after the trim end tells a missing end from an explicit end of 0, which both print
    // as 0. No trim and a trim from 0 without an end share a key, and both leave the samples
    // whole.
    key += fmt::format("{:x} {:x} {:x} {:x} {:x} {:x} {:x} {}", s.trim ? bits(s.trim->start) : 0u,
                       s.trim && s.trim->end ? bits(*s.trim->end) : 0u,
                       s.trim && s.trim->end ? 1 : 0, bits(s.stretch), bits(s.gain),
                       bits(s.fade_in), bits(s.fade_out), s.reverse ? 1 : 0);
    if (s.loop) key += fmt::format(" {:x} {:x}", bits(s.loop->start), bits(s.loop->end));
    if (s.channel != 0) key += fmt::format(" channel {}", s.channel);
    return key;
}

}  // namespace

// Applies trim, stretch, gain, reverse and fades in that order. When no step changes anything, the
// result keeps pointing at the shared decoded buffer, which bytes relies on to count it once.
PreparedSample prepare_sample(const SharedSamples& decoded, const Sample& sample) {
    PreparedSample out{decoded, std::nullopt};
    const std::vector<float>& source = decoded ? *decoded : std::vector<float>{};
    std::optional<std::vector<float>> work;  // set once a step changes the samples

    if (sample.trim) {
        const std::size_t start = position_of(sample.trim->start, source.size());
        std::size_t end =
            sample.trim->end ? position_of(*sample.trim->end, source.size()) : source.size();
        // An end before the start gives an empty sample, not a backwards range: with start 600 and
        // end 400, end becomes 600.
        end = std::max(end, start);
        if (start != 0 || end != source.size()) {
            work.emplace(source.begin() + static_cast<std::ptrdiff_t>(start),
                         source.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    // Gives a step something to write to, copying the source the first time; the decoded samples
    // are shared and must not change.
    auto current = [&]() -> std::vector<float>& {
        if (!work) work.emplace(source);
        return *work;
    };

    // A stretch that is zero, negative or not finite is ignored. The new samples are complete
    // before work is replaced, so reading from the old work here is fine.
    if (sample.stretch != 1.0f && std::isfinite(sample.stretch) && sample.stretch > 0.0f) {
        const std::vector<float>& in = work ? *work : source;
        work = stretch(in, 1, sample.stretch, stretch_window, stretch_search);
    }
    if (sample.gain != 1.0f) {
        for (float& x : current()) x *= sample.gain;
    }
    // Reversing comes before the fades so that a fade-in always shapes the start
    // of what plays and a fade-out its end.
    if (sample.reverse) std::reverse(current().begin(), current().end());
    // Taken after the stretch, so that the fades are limited to the length that really plays.
    const std::size_t length = work ? work->size() : source.size();
    const std::size_t fade_in = position_of(std::max(sample.fade_in, 0.0f), length);
    const std::size_t fade_out = position_of(std::max(sample.fade_out, 0.0f), length);
    if (fade_in > 0) {
        std::vector<float>& s = current();
        // The gain starts at 0 and reaches 1 just after the fade: 4 samples get 0, 0.25, 0.5 and
        // 0.75.
        for (std::size_t i = 0; i < fade_in; ++i) {
            s[i] *= static_cast<float>(i) / static_cast<float>(fade_in);
        }
    }
    if (fade_out > 0) {
        std::vector<float>& s = current();
        // Counts back from the end, so the last sample becomes 0. Where the two fades overlap,
        // their gains multiply.
        for (std::size_t k = 0; k < fade_out; ++k) {
            s[length - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade_out);
        }
    }
    if (work) out.samples = std::make_shared<const std::vector<float>>(*std::move(work));
    if (sample.loop) {
        // Loop points are converted straight from the entry; trim, stretch and reverse do not move
        // them.
        out.loop = LoopRegion{samples_of(sample.loop->start), samples_of(sample.loop->end)};
    }
    return out;
}

std::filesystem::path SampleCache::resolve_path(const std::string& file,
                                                const std::filesystem::path& document_folder) {
    std::filesystem::path path(file);
    // An absolute path ignores the document folder, and without a folder a relative path stays
    // relative.
    if (path.is_absolute() || document_folder.empty()) return path.lexically_normal();
    // Normal form, so "a/./b.wav" and "a/b.wav" share one decode.
    return (document_folder / path).lexically_normal();
}

std::expected<SharedSamples, PlayerError> SampleCache::decoded(const std::filesystem::path& path,
                                                               unsigned channel) {
    const std::string name = path.string();
    const std::string key = channel == 0 ? name : fmt::format("{}\nchannel {}", name, channel);
    std::shared_future<Decoded> result;
    std::optional<std::promise<Decoded>> mine;
    {
        std::lock_guard lock(mutex_);
        auto found = files_.find(key);
        if (found != files_.end()) {
            result = found->second;
        } else {
            // The future goes into the map before decoding starts and under the same lock as the
            // lookup, so exactly one asker per key finds it missing and decodes.
            mine.emplace();
            result = mine->get_future().share();
            files_.emplace(key, result);
        }
    }
    // The first asker decodes outside the lock; the others wait for its result.
    if (mine) {
        std::expected<std::vector<float>, DecodeError> samples = decode(path, channel);
        if (samples) {
            mine->set_value(std::make_shared<const std::vector<float>>(*std::move(samples)));
        } else {
            // A failure is stored like a result, so later askers get the same error without
            // another decode.
            mine->set_value(std::unexpected(std::move(samples.error())));
        }
    }
    const Decoded& got = result.get();
    if (got) return *got;
    if (got.error().kind == DecodeError::Kind::open) {
        return std::unexpected(PlayerError::open_failed(name, got.error().message));
    }
    return std::unexpected(PlayerError::decode_failed(name, got.error().message));
}

std::expected<PreparedSample, PlayerError> SampleCache::load(
    const Sample& sample, const std::filesystem::path& document_folder) {
    const std::filesystem::path path = resolve_path(sample.file, document_folder);
    const std::string key = settings_key(path.string(), sample);
    {
        std::lock_guard lock(mutex_);
        auto found = prepared_.find(key);
        if (found != prepared_.end()) return found->second;
    }
    // The lock is released by now, because decoded takes it itself and may wait for another
    // worker's decode.
    std::expected<SharedSamples, PlayerError> samples = decoded(path, sample.channel);
    if (!samples) return std::unexpected(std::move(samples.error()));
    PreparedSample prepared = prepare_sample(*samples, sample);
    std::lock_guard lock(mutex_);
    // Two workers may have prepared the same entry at once; both results are
    // equal, the first one stored is kept.
    return prepared_.emplace(key, std::move(prepared)).first->second;
}

std::uint64_t SampleCache::bytes() {
    std::lock_guard lock(mutex_);
    // Buffers are told apart by address. A recording of 1,000,000 samples used unchanged by two
    // entries counts 4,000,000 bytes once; an entry that changes its gain adds its own 4,000,000.
    std::set<const std::vector<float>*> seen;
    std::uint64_t total = 0;
    const auto count = [&](const SharedSamples& samples) {
        if (samples && seen.insert(samples.get()).second) total += samples->size() * sizeof(float);
    };
    for (const auto& [path, file] : files_) {
        // Waiting for an unfinished decode here would hold the lock against every other worker, so
        // it is left out of the total. Failed decodes add nothing.
        if (file.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
        if (const Decoded& decoded = file.get(); decoded) count(*decoded);
    }
    for (const auto& [key, prepared] : prepared_) count(prepared.samples);
    return total;
}

std::expected<PreparedSample, PlayerError> SampleCache::load_zone(
    const SampleZone& zone, const SoundBank& bank, const std::filesystem::path& document_folder) {
    if (zone.is_file) {
        // A zone that names a file becomes an entry with default settings, so it passes through
        // the same cache as named samples.
        Sample whole;
        whole.file = zone.name;
        whole.channel = zone.channel;
        return load(whole, document_folder);
    }
    const Sample* sample = bank.find_sample(zone.name);
    if (sample == nullptr) return std::unexpected(PlayerError::unknown_sample(zone.name));
    return load(*sample, document_folder);
}

}  // namespace velorin
