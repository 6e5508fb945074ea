#include "game/import/onset_cache.hpp"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "game/chart/float_text.hpp"
#include "store/files.hpp"

namespace velorin::recording {

namespace {

constexpr std::string_view version_line = "onsets 1";
constexpr std::string_view length_word = "length ";
constexpr std::string_view unnamed = "audio";
// The longest file name the file systems we write to accept, less the
// ".tmp" of the temporary file every save goes through.
constexpr std::size_t longest_file_name = 255 - 4;

// The whole of `text` as a finite 32-bit float.
std::optional<float> number(std::string_view text) {
    float value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars stops at the first character it cannot use, so "1.5x" is caught by end != last.
    // It also accepts "inf" and "nan", which is why the value must be tested as finite.
    if (text.empty() || error != std::errc{} || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits off the next line (without its line break, or a carriage return
// before it); the text must end with a line break.
std::optional<std::string_view> next_line(std::string_view& rest) {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::optional<Onset> onset_line(std::string_view line) {
    float values[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const auto space = line.find(' ');
        // The first two numbers must be followed by a space and the third must not. "1 2" fails at
        // the second number and "1 2 3 4" at the third; a double space leaves an empty field,
        // which number() refuses.
        if ((i < 2) != (space != std::string_view::npos)) return std::nullopt;
        const auto value = number(line.substr(0, space));
        if (!value) return std::nullopt;
        values[i] = *value;
        line.remove_prefix(i < 2 ? space + 1 : line.size());
    }
    return Onset{values[0], values[1], values[2]};
}

// FNV-1a: a stable 64-bit digest of a name, the same on every run and machine.
std::uint64_t name_digest(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The first `bytes` bytes of UTF-8 `text` or fewer, never cutting a character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

}  // namespace

std::string cache_file_name(const std::filesystem::path& recording) {
    std::string name = recording.filename().string();
    if (name.empty() || !files::is_utf8(name)) name = unnamed;
    // Size and time come together: when either cannot be read, both are 0.
    std::error_code size_error;
    std::error_code time_error;
    const std::uintmax_t bytes = std::filesystem::file_size(recording, size_error);
    const auto written = std::filesystem::last_write_time(recording, time_error);
    std::uintmax_t size = 0;
    std::int64_t seconds = 0;
    if (!size_error && !time_error) {
        size = bytes;
        const auto since_1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
        seconds = std::chrono::floor<std::chrono::seconds>(since_1970).count();
    }
    const std::string tail = fmt::format("-{}-{}.onsets", size, seconds);
    if (name.size() + tail.size() <= longest_file_name) return name + tail;
    // A long name keeps its start and gains a digest of the whole, so two long
    // names with the same start still have caches of their own.
    const std::string digest = fmt::format("~{:016x}", name_digest(name));
    const std::size_t room = longest_file_name - tail.size() - digest.size();
    return fmt::format("{}{}{}", utf8_prefix(name, room), digest, tail);
}

std::string cache_text(const Analysis& analysis) {
    std::string text =
        fmt::format("{}\n{}{}\n", version_line, length_word, shortest_float(analysis.length));
    // Each line, the last one included, ends with a line break, because next_line refuses text
    // without one.
    for (const Onset& onset : analysis.onsets) {
        text += fmt::format("{} {} {}\n", shortest_float(onset.time), shortest_float(onset.pitch),
                            shortest_float(onset.strength));
    }
    return text;
}

bool fits_recording(const Analysis& analysis, double seconds) {
    const double length = analysis.length;
    if (!std::isfinite(length) || !std::isfinite(seconds) ||
        std::fabs(length - seconds) > cache_length_tolerance)
        return false;
    if (static_cast<double>(analysis.onsets.size()) > length / cache_onset_spacing + 1.0)
        return false;
    float previous = 0.0f;
    for (const Onset& onset : analysis.onsets) {
        if (!std::isfinite(onset.time) || onset.time < previous || onset.time > analysis.length)
            return false;
        previous = onset.time;
    }
    return true;
}

std::optional<Analysis> parse_cache(std::string_view text) {
    if (!files::is_utf8(text)) return std::nullopt;
    std::string_view rest = text;
    const auto version = next_line(rest);
    if (!version || *version != version_line) return std::nullopt;
    const auto length_line = next_line(rest);
    if (!length_line || !length_line->starts_with(length_word)) return std::nullopt;
    const auto length = number(length_line->substr(length_word.size()));
    if (!length || *length < 0) return std::nullopt;
    Analysis analysis{*length, {}};
    // Text that ends right after the length line is valid and gives an analysis without onsets, as
    // for a silent recording.
    while (!rest.empty()) {
        const auto line = next_line(rest);
        if (!line) return std::nullopt;  // the last line lost its line break: truncated
        const auto onset = onset_line(*line);
        if (!onset) return std::nullopt;
        analysis.onsets.push_back(*onset);
    }
    return analysis;
}

}  // namespace velorin::recording
