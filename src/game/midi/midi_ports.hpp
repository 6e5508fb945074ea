#pragma once
// Which MIDI input ports the game keeps open: every port listed that is not
// a "Through" port (the sequencer's echo of everything sent to it) and not
// one of the game's own; a port that is no longer listed is closed.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

// The client name the game's own MIDI ports carry; the system may add a
// number to it ("Velorin-01").
inline constexpr std::string_view midi_client_name = "Velorin";

// Whether the game opens a port of that name.
bool wanted_port(std::string_view name);

struct PortChanges {
    std::vector<std::string> open;   // in listed order
    std::vector<std::string> close;  // in the order they were opened
};

// What a listing changes for the ports open now.
PortChanges port_changes(std::span<const std::string> listed, std::span<const std::string> open);

}  // namespace velorin
