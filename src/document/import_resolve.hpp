#pragma once
// Resolving the imports of a section document: every imported document is
// loaded once (a visited set stops cycles), parsed, optionally renamed under
// its alias, merged into the importer (the importer's entries win), and its
// own imports are followed relative to its directory.
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

// The state of one resolution.
struct ImportResolution {
    const ImportLoader& loader;
    std::set<std::string, std::less<>> visited;
    std::optional<AnyError> unknown_std;

    std::string key_of(std::string_view path) const {
        return loader.key ? loader.key(path) : cache_key(path);
    }
};

template <Sections S>
std::expected<void, ParseError> load_import(S& importer, ImportResolution& state,
                                            const std::optional<std::string>& base, const Import& import);

namespace import_detail {

template <Sections S>
std::expected<void, ParseError> load_all(S& importer, ImportResolution& state,
                                         const std::optional<std::string>& base, const std::vector<Import>& imports) {
    for (const Import& import : imports) {
        if (auto loaded = load_import(importer, state, base, import); !loaded) return loaded;
    }
    return {};
}

}  // namespace import_detail

// One import: load, parse, qualify, merge, then follow its own imports.
template <Sections S>
std::expected<void, ParseError> load_import(S& importer, ImportResolution& state,
                                            const std::optional<std::string>& base, const Import& import) {
    const std::string path =
        resolve_import_path(base ? std::optional<std::string_view>(*base) : std::nullopt, import.path);
    if (!state.visited.insert(state.key_of(path)).second) return {};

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
    const std::vector<Import> nested = imports_of(imported->preamble, imported->unknown);
    if (import.alias) importer.qualify_collisions(imported->sections, *import.alias);
    importer.merge_first_wins(std::move(imported->sections));

    auto followed = import_detail::load_all(importer, state, import_base_of(path), nested);
    if (!followed) return std::unexpected(ParseError::import(path, std::move(followed.error())));
    return {};
}

// Resolves every import of `document` (the "@import" lines, then the lines
// of its "# Imports" sections) against `base`, the document's directory.
// `own_key`, when given, marks the document itself as visited so that an
// import cycle back to it does not load it a second time.
template <Sections S>
std::expected<void, ParseError> resolve_imports_with_strictness(Document<S>& document,
                                                                const std::optional<std::string>& base,
                                                                const ImportLoader& loader,
                                                                std::optional<std::string> own_key = std::nullopt) {
    ImportResolution state{loader, {}, std::nullopt};
    if (own_key) state.visited.insert(std::move(*own_key));
    const std::vector<Import> imports = imports_of(document.preamble, document.unknown);
    if (auto loaded = import_detail::load_all(document.sections, state, base, imports); !loaded) return loaded;
    if (state.unknown_std) return std::unexpected(ParseError::section(std::move(*state.unknown_std)));
    return {};
}

}  // namespace velorin
