// Loading a song program from a file or from in-memory sources.
#include <fmt/format.h>

#include <filesystem>

#include "document/import_resolve.hpp"
#include "song/track/format/banks.hpp"
#include "song/track/format/read_source.hpp"
#include "song/track/format/track_error.hpp"
#include "song/track/multisong/program.hpp"

namespace velorin {

namespace {

namespace fs = std::filesystem;

// Gives nothing for a bare file name: "songs/a.track" yields "songs", while "a.track" yields no
// directory.
std::optional<std::string> directory_of(const fs::path& path) {
    const fs::path parent = path.parent_path();
    if (parent.empty()) return std::nullopt;
    return parent.string();
}

// Only '/' separates directories here: "lib/drums.track" gives "drums.track", and a name without a
// slash is returned whole. The result is a view into the argument.
std::string_view file_name_of(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Compares whole names and takes the first match, so a later source with a duplicate name is never
// reached. The pointer refers to the caller's storage.
const NamedSource* find_source(std::span<const NamedSource> sources, std::string_view name) {
    for (const NamedSource& source : sources) {
        if (source.first == name) return &source;
    }
    return nullptr;
}

// Visited-set key of an in-memory import: the source it reads.
std::string source_key(std::string_view path) {
    if (is_std_source_path(path)) return std::string(path);
    // Uses the same file name that the reader looks up, so "lib/drums.track" and "drums.track"
    // share the key "source:drums.track" and count as one source.
    return "source:" + std::string(file_name_of(path));
}

}  // namespace

// Each stage returns its own error at once: reading the text, parsing it, resolving the imports
// into the document, and the checks in from_document, which rely on the imports being merged.
std::expected<SongProgram, ParseError> SongProgram::load(const std::filesystem::path& path) {
    std::expected<std::string, track::TrackError> text = track::read_song_source(path.string());
    if (!text) return std::unexpected(ParseError::section(std::move(text.error())));
    std::expected<TrackDocument, ParseError> document = TrackDocument::parse_with(*text);
    if (!document) return std::unexpected(std::move(document.error()));

    ImportLoader loader;
    loader.read = [](std::string_view import_path) -> std::expected<std::string, AnyError> {
        auto source = track::read_source(import_path);
        if (!source) return std::unexpected(AnyError(std::move(source.error())));
        return std::move(*source);
    };
    loader.report_unknown_std = true;
    const std::optional<std::string> base = directory_of(path);
    // The root file's own key is handed over along with the document, so that the root is known to
    // the visited set as well as the files it imports.
    if (auto resolved =
            resolve_imports_with_strictness(*document, base, loader, cache_key(path.string()));
        !resolved) {
        return std::unexpected(std::move(resolved.error()));
    }
    // A bare file name has no directory part, so the program records "." as its base and `base` is
    // always set after loading from a file.
    return from_document(std::move(*document), base ? fs::path(*base) : fs::path("."));
}

std::expected<SongProgram, ParseError> SongProgram::from_sources(
    std::string_view entry, std::span<const NamedSource> sources) {
    // The entry must match a source name in full, whereas imports are matched by file name alone.
    // A source named "lib/a.track" can therefore be the entry but cannot be found by an import.
    const NamedSource* root = find_source(sources, entry);
    if (root == nullptr) {
        return std::unexpected(ParseError::section(track::TrackError::document(
            fmt::format("entry '{}' is not among the given sources", entry))));
    }
    // Only the root is checked here; an imported source is checked when the reader fetches it, so
    // a source nobody imports cannot cause an error.
    if (!is_valid_utf8(root->second)) {
        return std::unexpected(ParseError::section(track::TrackError::document(
            fmt::format("source '{}' is not valid UTF-8 text", entry))));
    }
    std::expected<TrackDocument, ParseError> document = TrackDocument::parse_with(root->second);
    if (!document) return std::unexpected(std::move(document.error()));

    ImportLoader loader;
    loader.read = [sources](std::string_view import_path) -> std::expected<std::string, AnyError> {
        // Built-in banks are tried before the given sources, so a source cannot replace a bank by
        // taking its path.
        if (is_std_source_path(import_path)) {
            if (auto bank = std_source(import_path)) return std::string(*bank);
            return std::unexpected(AnyError(track::TrackError::import_read(
                std::string(import_path),
                "unknown std import (enable the 'std-instruments' feature)")));
        }
        const NamedSource* source = find_source(sources, file_name_of(import_path));
        if (source == nullptr || !is_valid_utf8(source->second)) {
            return std::unexpected(
                AnyError::message(fmt::format("no source named '{}'", import_path)));
        }
        return source->second;
    };
    // Replaces the default key so that visited imports are told apart by the source they read, and
    // the root below is keyed by the same function.
    loader.key = source_key;
    if (auto resolved =
            resolve_imports_with_strictness(*document, std::nullopt, loader, source_key(entry));
        !resolved) {
        return std::unexpected(std::move(resolved.error()));
    }
    return from_document(std::move(*document), std::nullopt);
}

}  // namespace velorin
