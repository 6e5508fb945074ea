/*
 * Compares the listed port names with the open ones and returns which to open and which to close,
 * without touching any port.
 */
#include "game/midi/midi_ports.hpp"

#include <algorithm>

namespace velorin {

namespace {

bool contains(std::span<const std::string> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool wanted_port(std::string_view name) {
    return !name.empty() && name.find("Through") == std::string_view::npos &&
           !name.starts_with(midi_client_name);
}

PortChanges port_changes(std::span<const std::string> listed, std::span<const std::string> open) {
    PortChanges changes;
    for (const std::string& name : listed) {
        // The last check keeps a name listed twice from being opened twice, since ports are told
        // apart by name alone.
        if (wanted_port(name) && !contains(open, name) && !contains(changes.open, name))
            changes.open.push_back(name);
    }
    for (const std::string& name : open) {
        if (!contains(listed, name)) changes.close.push_back(name);
    }
    return changes;
}

}  // namespace velorin
