#pragma once
// Where an import points: resolving a written path against the importer's
// directory, and the key that makes every source load once per resolution.
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

// The text contains "://".
bool is_url(std::string_view text);

// The part before the first slash contains a ':' (std:, a web scheme, a drive).
bool has_scheme(std::string_view text);

// The path an import names, seen from `base` (the importer's directory, a URL,
// or nothing). Paths with a scheme and absolute paths are kept as written.
std::string resolve_import_path(std::optional<std::string_view> base, std::string_view path);

// A URL or a scheme path is its own key; a file path is its canonical absolute
// form, or the path as written when it cannot be canonicalised.
std::string cache_key(std::string_view path);

// The directory a resolved path lives in (its parent), or nothing when the
// path has no parent. Relative imports of the imported document resolve there.
std::optional<std::string> import_base_of(std::string_view resolved);

}  // namespace velorin
