#include "audio/decode/decode.hpp"

#include <fmt/format.h>
#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <system_error>

namespace velorin {
namespace {

// A read-only byte view that libsndfile reads through its virtual I/O hooks.
struct MemoryFile {
  std::span<const std::byte> bytes;
  sf_count_t position = 0;
};

sf_count_t memory_length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  sf_count_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->position; break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  // Out-of-range seeks are clamped rather than wrapped; reads past the end
  // simply return nothing.
  if (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) return -1;
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  file->position = target;
  return target;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file->bytes.size());
  if (count <= 0 || file->position >= size) return 0;
  const sf_count_t n = std::min(count, size - file->position);
  std::memcpy(destination, file->bytes.data() + file->position, static_cast<std::size_t>(n));
  file->position += n;
  return n;
}

sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t memory_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Library messages may carry line breaks or a trailing full stop; errors of
// this program are single lines.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  if (text.empty()) text = "unknown error";
  return text;
}

// Bounds that keep a damaged or hostile file from claiming gigabytes: rates
// outside what recordings use (the length limits are in DecodeLimits).
constexpr int min_rate = 1000;
constexpr int max_rate = 1'000'000;
constexpr std::size_t max_file_bytes = std::size_t{1} << 30;

std::string seconds_text(double seconds) {
  return seconds == 3600.0 ? std::string("one hour") : fmt::format("{} s", seconds);
}

DecodeError decode_error(std::string message) {
  return DecodeError{DecodeError::Kind::decode, one_line(std::move(message))};
}

}  // namespace

std::vector<float> convert_rate(std::vector<float> samples, unsigned from_rate, unsigned to_rate) {
  if (from_rate == to_rate || from_rate == 0 || to_rate == 0 || samples.empty()) return samples;
  const unsigned divisor = std::gcd(from_rate, to_rate);
  const double in_rate = from_rate / divisor;
  const double out_rate = to_rate / divisor;
  const double expected = static_cast<double>(samples.size()) * out_rate / in_rate;
  std::vector<float> out(static_cast<std::size_t>(expected) + 16);
  std::size_t done = 0;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_error_t error = soxr_oneshot(in_rate, out_rate, 1, samples.data(), samples.size(),
                                          nullptr, out.data(), out.size(), &done, nullptr,
                                          &quality, nullptr);
  if (error != nullptr) {
    // The converter only fails on impossible set-ups; fall back to a linear
    // resample so the caller still gets audio at the requested rate.
    const double step = in_rate / out_rate;
    out.assign(static_cast<std::size_t>(expected), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double e = static_cast<double>(i) * step;
      const auto j = std::min(static_cast<std::size_t>(e), samples.size() - 1);
      const float next = j + 1 < samples.size() ? samples[j + 1] : samples[j];
      out[i] = samples[j] + (next - samples[j]) * static_cast<float>(e - static_cast<double>(j));
    }
    return out;
  }
  out.resize(done);
  return out;
}

std::expected<std::vector<float>, DecodeError> decode_bytes(std::span<const std::byte> bytes,
                                                            const DecodeLimits& limits) {
  MemoryFile file{bytes, 0};
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (sound == nullptr) return std::unexpected(decode_error(sf_strerror(nullptr)));
  struct Closer {
    SNDFILE* sound;
    ~Closer() { sf_close(sound); }
  } closer{sound};

  if (info.channels <= 0) return std::unexpected(decode_error("no audio channels"));
  if (info.samplerate < min_rate || info.samplerate > max_rate) {
    return std::unexpected(decode_error(fmt::format("unsupported sample rate {}", info.samplerate)));
  }
  const auto hour_frames = static_cast<std::size_t>(limits.max_seconds * info.samplerate);
  const std::size_t max_frames = std::min(hour_frames, limits.max_frames);
  // Normalised float reads keep integer formats in [-1, 1].
  sf_command(sound, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

  const auto channels = static_cast<std::size_t>(info.channels);
  constexpr std::size_t chunk_frames = 4096;
  std::vector<float> chunk(chunk_frames * channels);
  std::vector<float> mono;
  // The header's frame count is only a hint: damaged files may claim far more
  // than they hold, so the samples are read in chunks until the decoder stops.
  // A reservation is made only when the bytes could hold that many frames at
  // one byte a frame, so a tiny stream cannot claim a huge buffer up front.
  if (info.frames > 0 && static_cast<std::size_t>(info.frames) <= max_frames &&
      static_cast<std::size_t>(info.frames) <= bytes.size()) {
    mono.reserve(static_cast<std::size_t>(info.frames));
  }
  const float scale = 1.0f / static_cast<float>(channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(sound, chunk.data(), static_cast<sf_count_t>(chunk_frames));
    if (got <= 0) break;
    if (mono.size() + static_cast<std::size_t>(got) > max_frames) {
      if (max_frames == hour_frames) {
        return std::unexpected(decode_error(
            fmt::format("recording is longer than {}", seconds_text(limits.max_seconds))));
      }
      return std::unexpected(
          decode_error(fmt::format("recording holds more than {} frames", max_frames)));
    }
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = chunk.data() + static_cast<std::size_t>(f) * channels;
      float sum = 0.0f;
      for (std::size_t c = 0; c < channels; ++c) sum += frame[c];
      mono.push_back(channels == 1 ? sum : sum * scale);
    }
  }
  if (sf_error(sound) != SF_ERR_NO_ERROR) {
    return std::unexpected(decode_error(sf_strerror(sound)));
  }
  // Decoders of damaged streams can hand out non-finite values; silence them
  // so nothing downstream turns into noise bursts.
  for (float& x : mono) {
    if (!std::isfinite(x)) x = 0.0f;
  }
  return convert_rate(std::move(mono), static_cast<unsigned>(info.samplerate), audio_rate);
}

std::expected<std::vector<float>, DecodeError> decode(const std::filesystem::path& path) {
  auto open_error = [](int code) {
    return std::unexpected(DecodeError{DecodeError::Kind::open,
                                       one_line(std::generic_category().message(code))});
  };
  // Sample paths come from song files: devices and pipes (which may never end)
  // are refused, and so are files too large to be a recording.
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  if (status_error) return open_error(status_error.value());
  if (std::filesystem::is_directory(status)) return open_error(EISDIR);
  if (!std::filesystem::is_regular_file(status)) {
    return std::unexpected(DecodeError{DecodeError::Kind::open, "not a regular file"});
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return open_error(errno);
  struct Closer {
    std::FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{in};
  std::vector<std::byte> bytes;
  std::byte buffer[1 << 16];
  errno = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > max_file_bytes) {
      return std::unexpected(DecodeError{DecodeError::Kind::open, "file is too large"});
    }
    if (got < sizeof buffer) break;
  }
  if (std::ferror(in)) return open_error(errno != 0 ? errno : EIO);
  return decode_bytes(bytes);
}

}  // namespace velorin
