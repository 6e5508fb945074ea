/*
 * Resolves a sound by name on first use and keeps it with its tables; failures are not kept, and
 * without a lock the set suits one thread at a time.
 */
#include "audio/render/sound_set.hpp"

namespace velorin {

std::expected<const ResolvedSound*, PlayerError> SoundSet::get(std::string_view name) {
    if (const auto found = sounds_.find(name); found != sounds_.end()) return &found->second;
    auto sound = resolve_sound(bank_, name);
    if (!sound) return std::unexpected(std::move(sound.error()));
    ResolvedSound resolved{*std::move(sound), {}};
    // Only sounds that are synthesised read tables.
    const Sound& s = resolved.sound;
    if (!s.voice.active() && !s.has_graph() && !s.is_sampler()) {
        auto tables = voice_tables(bank_, s);
        if (!tables) return std::unexpected(std::move(tables.error()));
        resolved.tables = *std::move(tables);
    }
    // Map nodes do not move, so pointers handed out earlier survive this insertion.
    return &sounds_.emplace(std::string(name), std::move(resolved)).first->second;
}

}  // namespace velorin
