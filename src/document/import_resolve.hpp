#pragma once
// Resolving the imports of a section document: every imported document is
// loaded once (a visited set stops cycles), parsed, optionally renamed under
// its alias, merged into the importer (the importer's entries win), and its
// own imports are followed relative to its directory, without recursion and
// at most kMaxImportDepth documents deep.
#include <fmt/format.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/any_error.hpp"
#include "document/document.hpp"
#include "document/import_path.hpp"
#include "document/imports_section.hpp"
#include "document/parse_error.hpp"

namespace velorin {

// Where imported texts come from.
struct ImportLoader {
    // The text of a resolved import path, or why it cannot be read.
    std::function<std::expected<std::string, AnyError>(std::string_view path)> read;
    // The visited-set key of a resolved path; `cache_key` when empty.
    std::function<std::string(std::string_view path)> key;
    // Unreadable sources are skipped; when this is set, the first unreadable
    // "std:" source is reported once everything else resolved without error.
    bool report_unknown_std = false;
};

// Imports nest a few levels in real songs; a chain this deep is an error of
// its own rather than a walk that grows without bound.
inline constexpr std::size_t kMaxImportDepth = 256;
inline std::string import_depth_message(std::string_view path) {
    return fmt::format("imports nest more than {} deep at '{}'", kMaxImportDepth, path);
}

// The state of one resolution.
struct ImportResolution {
    const ImportLoader& loader;
    std::set<std::string, std::less<>> visited;
    std::optional<AnyError> unknown_std;

    std::string key_of(std::string_view path) const {
        return loader.key ? loader.key(path) : cache_key(path);
    }
};

namespace import_detail {

// One document whose imports are being followed: the root (no path) or an
// imported document, with its own imports and the next one to load.
struct PendingImports {
    std::optional<std::string> path;  // resolved path of the imported document
    std::optional<std::string> base;  // its directory, against which its imports resolve
    std::vector<Import> imports;
    std::size_t next = 0;
};

// The error of a document at the top of the stack, prefixed with the path of
// every import it was reached through, outermost first.
inline ParseError through_stack(ParseError error, const std::vector<PendingImports>& stack) {
    for (auto frame = stack.rbegin(); frame != stack.rend(); ++frame) {
        if (frame->path) error = ParseError::import(*frame->path, std::move(error));
    }
    return error;
}

// One import: load, parse, qualify and merge into `importer`; its own imports
// come back in `nested`. An unreadable source is skipped.
template <Sections S>
[[nodiscard]] std::expected<void, ParseError> load_one(S& importer, ImportResolution& state,
                                                       const std::string& path,
                                                       const Import& import,
                                                       std::vector<Import>& nested) {
    std::expected<std::string, AnyError> text = state.loader.read(path);
    if (!text) {
        if (state.loader.report_unknown_std && !state.unknown_std && path.starts_with("std:")) {
            state.unknown_std = std::move(text.error());
        }
        return {};
    }
    std::expected<Document<S>, ParseError> imported = Document<S>::parse_with(*text);
    if (!imported) return std::unexpected(ParseError::import(path, std::move(imported.error())));

    imported->sections.set_origin(path);
    nested = imports_of(imported->preamble, imported->unknown);
    if (import.alias) importer.qualify_collisions(imported->sections, *import.alias);
    importer.merge_first_wins(std::move(imported->sections));
    return {};
}

// Loads `imports` and everything they import, depth first in the order
// written (an import's own imports right after it), with an explicit stack so
// that a long chain of files cannot exhaust the thread's stack.
template <Sections S>
[[nodiscard]] std::expected<void, ParseError> load_all(S& importer, ImportResolution& state,
                                                       const std::optional<std::string>& base,
                                                       std::vector<Import> imports) {
    std::vector<PendingImports> stack;
    stack.push_back({std::nullopt, base, std::move(imports), 0});
    while (!stack.empty()) {
        PendingImports& top = stack.back();
        if (top.next == top.imports.size()) {
            stack.pop_back();
            continue;
        }
        const Import import = top.imports[top.next++];
        const std::string path = resolve_import_path(
            top.base ? std::optional<std::string_view>(*top.base) : std::nullopt, import.path);
        if (!state.visited.insert(state.key_of(path)).second) continue;
        // The stack holds the root and the documents above this import.
        if (stack.size() > kMaxImportDepth) {
            return std::unexpected(
                ParseError::section(AnyError::message(import_depth_message(path))));
        }
        std::vector<Import> nested;
        if (auto loaded = load_one(importer, state, path, import, nested); !loaded) {
            return std::unexpected(through_stack(std::move(loaded.error()), stack));
        }
        if (!nested.empty()) stack.push_back({path, import_base_of(path), std::move(nested), 0});
    }
    return {};
}

}  // namespace import_detail

// Resolves every import of `document` (the "@import" lines, then the lines
// of its "# Imports" sections) against `base`, the document's directory.
// `own_key`, when given, marks the document itself as visited so that an
// import cycle back to it does not load it a second time.
template <Sections S>
[[nodiscard]] std::expected<void, ParseError> resolve_imports_with_strictness(
    Document<S>& document, const std::optional<std::string>& base, const ImportLoader& loader,
    std::optional<std::string> own_key = std::nullopt) {
    ImportResolution state{loader, {}, std::nullopt};
    if (own_key) state.visited.insert(std::move(*own_key));
    std::vector<Import> imports = imports_of(document.preamble, document.unknown);
    if (auto loaded = import_detail::load_all(document.sections, state, base, std::move(imports));
        !loaded) {
        return loaded;
    }
    if (state.unknown_std)
        return std::unexpected(ParseError::section(std::move(*state.unknown_std)));
    return {};
}

}  // namespace velorin
