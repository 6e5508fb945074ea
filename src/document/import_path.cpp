/*
 * Turns written import paths into resolved ones, visited-set keys and base directories for nested
 * imports, working on the text alone except in cache_key, which asks the file system.
 */
#include "document/import_path.hpp"

#include <filesystem>
#include <system_error>

namespace velorin {

bool is_url(std::string_view text) {
    return text.find("://") != std::string_view::npos;
}

bool has_scheme(std::string_view text) {
    // In "std:a/b" the searched part is "std:a", which has the colon; "a/b:c" has no scheme, as
    // its colon comes after the slash.
    return text.substr(0, text.find('/')).find(':') != std::string_view::npos;
}

std::string resolve_import_path(std::optional<std::string_view> base, std::string_view path) {
    if (has_scheme(path)) return std::string(path);
    if (!base || path.starts_with('/')) return std::string(path);
    if (is_url(*base)) {
        std::string_view trimmed = *base;
        while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
        return std::string(trimmed) + "/" + std::string(path);
    }
    return (std::filesystem::path(*base) / std::filesystem::path(path)).string();
}

std::string cache_key(std::string_view path) {
    if (is_url(path) || has_scheme(path)) return std::string(path);
    std::error_code error;
    // Symlinks and ".." are resolved, so two spellings of one existing file share a key.
    auto canonical = std::filesystem::canonical(std::filesystem::path(path), error);
    if (error) return std::string(path);
    return canonical.string();
}

std::optional<std::string> import_base_of(std::string_view resolved) {
    if (is_url(resolved)) {
        auto slash = resolved.rfind('/');
        if (slash == std::string_view::npos || slash < resolved.find("://") + 3)
            return std::nullopt;
        return std::string(resolved.substr(0, slash));
    }
    auto parent = std::filesystem::path(resolved).parent_path();
    if (parent.empty()) return std::nullopt;
    return parent.string();
}

}  // namespace velorin
