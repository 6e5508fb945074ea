#pragma once
// The MIDI keyboards connected to the game, through the JACK server where
// one runs and the ALSA sequencer otherwise. The game thread lists the
// ports (at the first `update` and then every 2 s), opens every new port
// that `wanted_port` accepts and closes the ones that went away. Each open
// port's messages arrive on the MIDI system's own thread (JACK's process
// thread, or the sequencer's reader), which decodes them, stamps them with
// their arrival and pushes them into a fixed ring of that port, never
// locking or allocating; the game thread takes them out with `take`.
// Without any MIDI system nothing opens and nothing is printed.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/midi/midi_event.hpp"

namespace velorin {

class MidiInput {
  public:
    static constexpr auto rescan_period = std::chrono::seconds(2);
    // Events a port holds for the game thread; more are dropped.
    static constexpr std::size_t ring_size = 256;

    MidiInput();
    ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    // Game thread. Lists the ports when the last listing is `rescan_period`
    // old (or at the first call), opens the new ones and closes those that
    // vanished; the names of the ports it opened.
    std::vector<std::string> update(MidiClock::time_point now);
    // Lists the ports now, whatever the time.
    std::vector<std::string> rescan();

    // Game thread. Appends the events that arrived since the last call, in
    // the order they arrived (over all ports).
    void take(std::vector<MidiEvent>& out);

    // Whether any port is open.
    bool connected() const;
    // The names of the open ports, in the order they were opened.
    std::vector<std::string> ports() const;

  private:
    struct Systems;
    std::unique_ptr<Systems> systems_;
    std::optional<MidiClock::time_point> listed_at_;
};

}  // namespace velorin
