#include "song/track/format/read_source.hpp"

#include <utility>

#include "document/text.hpp"
#include "io/read_file.hpp"
#include "song/track/format/banks.hpp"

namespace velorin::track {

namespace {

[[nodiscard]] std::expected<std::string, TrackError> read_file(const std::string& path) {
    auto text = io::read_file<std::string>(path, kMaxSourceBytes);
    if (!text) {
        // A file over the limit says so with the limit ("larger than its
        // limit of 64 MiB"), checked before a byte of it is read.
        return std::unexpected(TrackError::import_read(path, text.error().reason()));
    }
    if (!is_valid_utf8(*text))
        return std::unexpected(TrackError::import_read(path, "not valid UTF-8 text"));
    return std::move(*text);
}

}  // namespace

[[nodiscard]] std::expected<std::string, TrackError> read_source(std::string_view path) {
    if (path.substr(0, 4) == "std:") {
        if (const auto bank = std_source(path)) return std::string(*bank);
        return std::unexpected(TrackError::import_read(
            std::string(path), "unknown std import (enable the 'std-instruments' feature)"));
    }
    if (path.find("://") != std::string_view::npos) {
        return std::unexpected(
            TrackError::import_download(std::string(path), "the 'online' feature is disabled"));
    }
    // The operating system would stop the name at a NUL byte and open another file.
    if (path.find('\0') != std::string_view::npos) {
        return std::unexpected(
            TrackError::import_read(std::string(path), "file name contains a NUL byte"));
    }
    return read_file(std::string(path));
}

[[nodiscard]] std::expected<std::string, TrackError> read_song_source(std::string_view path) {
    auto text = read_source(path);
    if (!text) {
        if (const auto* read = text.error().get_if<TrackError::ImportRead>())
            return std::unexpected(TrackError::document(read->error));
    }
    return text;
}

}  // namespace velorin::track
