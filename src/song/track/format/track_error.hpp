#pragma once
// Errors of the track reader. An entry parser reports `Line` errors with the
// line number inside the entry; the document layer wraps them into
// `velorin::ParseError::SectionAt` and shifts that to the file line, so a full
// message reads "line {file line}: line {entry line}: {message}".
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "document/parse_error.hpp"

namespace velorin::track {

class TrackError {
  public:
    struct Line {
        std::size_t line = 0;  // 1-based within the entry
        std::string message;
        bool operator==(const Line&) const = default;
    };
    struct Document {
        std::string message;
        bool operator==(const Document&) const = default;
    };
    struct ImportRead {
        std::string path;
        std::string error;
        bool operator==(const ImportRead&) const = default;
    };
    struct ImportDownload {
        std::string url;
        std::string message;
        bool operator==(const ImportDownload&) const = default;
    };
    using Variant = std::variant<Line, Document, ImportRead, ImportDownload>;

    TrackError(Line v) : value_(std::move(v)) {}
    TrackError(Document v) : value_(std::move(v)) {}
    TrackError(ImportRead v) : value_(std::move(v)) {}
    TrackError(ImportDownload v) : value_(std::move(v)) {}

    static TrackError line(std::size_t line, std::string message) {
        return Line{line, std::move(message)};
    }
    static TrackError document(std::string message) { return Document{std::move(message)}; }
    static TrackError import_read(std::string path, std::string error) {
        return ImportRead{std::move(path), std::move(error)};
    }
    static TrackError import_download(std::string url, std::string message) {
        return ImportDownload{std::move(url), std::move(message)};
    }

    // "line {line}: {message}", "{message}", "import '{path}': read error: {error}"
    // or "import download '{url}': {message}".
    std::string display() const;

    const Variant& value() const { return value_; }
    template <class V>
    const V* get_if() const {
        return std::get_if<V>(&value_);
    }
    bool operator==(const TrackError&) const = default;

  private:
    Variant value_;
};

// A structure error of a layer body, reported at the offending line.
struct LayerBodyError {
    enum class Kind { CurveWithoutNote, OverrideWithoutPlacement };
    Kind kind = Kind::CurveWithoutNote;

    // "indented pitch/volume curve without a preceding note" or
    // "indented override without a preceding motif or subtrack instance".
    std::string display() const;
    bool operator==(const LayerBodyError&) const = default;
};

// The document-layer error for a message at an entry line: a `SectionAt`
// holding a `Line` error with the same number.
velorin::ParseError at_line(std::size_t line, std::string message);

}  // namespace velorin::track
