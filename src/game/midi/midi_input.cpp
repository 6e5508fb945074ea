/*
 * Keeps the open MIDI ports behind `Systems`, which holds the clients that list ports and one
 * `Port` for each open keyboard. Control runs from `update` through `rescan` to `Systems::list`,
 * after which `port_changes` decides by name what to close and open. Data runs the other way:
 * `arrived` pushes decoded events into the ring of its port, and `take` empties the rings. The
 * rings and the `gone_` flag cross between threads; the list of ports belongs to the game thread.
 */
#include "game/midi/midi_input.hpp"

#include <RtMidi.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include "audio/mixer/spsc_queue.hpp"
#include "game/midi/midi_ports.hpp"

namespace velorin {

namespace {

constexpr const char* sequencer_device = "/dev/snd/seq";

// Messages of the MIDI libraries are theirs to keep: a missing server or
// sequencer is no error of the game's.
void say_nothing(const char*) {}
void say_nothing_rt(RtMidiError::Type, const std::string&, void*) {}

// The handlers hold for the whole process, so the static runs this once, however often a
// connection is tried.
void quieten_jack() {
    static const bool done = [] {
        jack_set_error_function(say_nothing);
        jack_set_info_function(say_nothing);
        return true;
    }();
    (void)done;
}

using Ring = SpscQueue<MidiEvent, MidiInput::ring_size>;

// Runs on the MIDI system's thread: decode, stamp, push; a full ring drops.
void arrived(double, std::vector<unsigned char>* message, void* user) {
    if (!message) return;
    const auto event = decode_midi(*message, MidiClock::now());
    if (!event) return;
    MidiEvent copy = *event;
    // `user` is the ring that `Systems::open` gave to `setCallback`, so each reader writes only to
    // its own port's ring.
    static_cast<Ring*>(user)->push(copy);
}

// A JACK client of the game's that only lists the ports; it learns of the
// server going away.
class JackLister {
  public:
    // None when no server runs (nothing is started).
    static std::unique_ptr<JackLister> connect() {
        // Has to come before the open, which would itself report a missing server.
        quieten_jack();
        jack_status_t status{};
        jack_client_t* client =
            jack_client_open(std::string(midi_client_name).c_str(), JackNoStartServer, &status);
        if (!client) return nullptr;
        return std::unique_ptr<JackLister>(new JackLister(client));
    }
    ~JackLister() {
        // A client whose server has shut down is not closed here.
        if (!gone_.load(std::memory_order_acquire)) jack_client_close(client_);
    }

    bool gone() const { return gone_.load(std::memory_order_acquire); }

    std::vector<std::string> list() const {
        std::vector<std::string> names;
        const char** ports =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!ports) return names;
        for (const char** port = ports; *port; ++port) names.emplace_back(*port);
        // The array belongs to JACK and is freed with its own function; the names were copied out
        // above.
        jack_free(static_cast<void*>(ports));
        return names;
    }

  private:
    explicit JackLister(jack_client_t* client) : client_(client) {
        jack_on_shutdown(client_, &JackLister::shut_down, this);
    }
    // Written by JACK's thread, read by the game thread.
    static void shut_down(void* self) {
        // Only raises the flag. The game thread drops the client at its next listing, in
        // `Systems::list`.
        static_cast<JackLister*>(self)->gone_.store(true, std::memory_order_release);
    }

    jack_client_t* client_;
    std::atomic<bool> gone_{false};
};

// A name's index in the result is the port number that `openPort` takes.
std::vector<std::string> names_of(RtMidiIn& in) {
    std::vector<std::string> names;
    const unsigned count = in.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(in.getPortName(i));
    return names;
}

}  // namespace

struct MidiInput::Systems {
    struct Port {
        // The name as listed; `rescan` recognises an open port by this alone.
        std::string name;
        RtMidi::Api api;
        std::unique_ptr<Ring> ring;  // the port's reader pushes into it
        std::unique_ptr<RtMidiIn> in;

        ~Port() {
            // The reader stops before its ring goes.
            in.reset();
        }
    };

    std::unique_ptr<JackLister> jack;
    std::unique_ptr<RtMidiIn> sequencer;  // lists the ALSA sequencer's ports
    // Set before the attempt, so a missing device or a failed client is not tried again.
    bool sequencer_tried = false;
    std::vector<std::unique_ptr<Port>> ports;

    // The ports of the system in use, and that system: JACK where a server
    // runs, else the ALSA sequencer where its device exists.
    std::vector<std::string> list(RtMidi::Api& api) {
        // Ports are matched by name only, so a JACK port left here would pass for a sequencer port
        // of the same name and never be reopened.
        if (jack && jack->gone()) {
            // The server went away: its ports go with it.
            std::erase_if(ports, [](const auto& port) { return port->api == RtMidi::UNIX_JACK; });
            jack.reset();
        }
        // Tried at every listing, so a server started later is picked up. Sequencer ports whose
        // names are not in its list are then closed by `rescan`.
        if (!jack) jack = JackLister::connect();
        if (jack) {
            api = RtMidi::UNIX_JACK;
            return jack->list();
        }
        if (!sequencer && !sequencer_tried) {
            sequencer_tried = true;
            if (::access(sequencer_device, R_OK | W_OK) == 0) {
                try {
                    sequencer = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA,
                                                           std::string(midi_client_name));
                    sequencer->setErrorCallback(say_nothing_rt);
                } catch (const std::exception&) {
                    sequencer.reset();
                }
            }
        }
        api = RtMidi::LINUX_ALSA;
        // An empty list makes `rescan` close whatever is still open.
        if (!sequencer) return {};
        try {
            return names_of(*sequencer);
        } catch (const std::exception&) {
            return {};
        }
    }

    bool open(const std::string& name, RtMidi::Api api) {
        auto port = std::make_unique<Port>();
        port->name = name;
        port->api = api;
        port->ring = std::make_unique<Ring>();
        try {
            port->in = std::make_unique<RtMidiIn>(api, std::string(midi_client_name), ring_size);
            port->in->setErrorCallback(say_nothing_rt);
            // Listed afresh through this input, because the index must fit the client that opens
            // the port, and ports may have changed since the first listing.
            const std::vector<std::string> names = names_of(*port->in);
            const auto found = std::find(names.begin(), names.end(), name);
            if (found == names.end()) return false;  // gone meanwhile
            // Set before the port opens, so that no early message lands in RtMidi's own queue
            // instead of the ring.
            port->in->setCallback(arrived, port->ring.get());
            // Drops system exclusive, timing and active sensing messages before they reach
            // `arrived`.
            port->in->ignoreTypes(true, true, true);
            port->in->openPort(static_cast<unsigned>(found - names.begin()), "keys");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "MIDI keyboard %s failed to open: %s\n", name.c_str(),
                         error.what());
            return false;
        }
        // With an error callback set, RtMidi reports a failure there instead of throwing, so a
        // failed open shows only here.
        if (!port->in->isPortOpen()) {
            std::fprintf(stderr, "MIDI keyboard %s failed to open\n", name.c_str());
            return false;
        }
        ports.push_back(std::move(port));
        return true;
    }
};

MidiInput::MidiInput() : systems_(std::make_unique<Systems>()) {}

MidiInput::~MidiInput() = default;

std::vector<std::string> MidiInput::update(MidiClock::time_point now) {
    if (listed_at_ && now - *listed_at_ < rescan_period) return {};
    // Set here and not in `rescan`, so a direct `rescan` does not delay the next periodic one.
    // After a listing at 10 s, a call at 11.9 s returns nothing and one at 12 s lists again.
    listed_at_ = now;
    return rescan();
}

std::vector<std::string> MidiInput::rescan() {
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    const std::vector<std::string> listed = systems_->list(api);
    // The temporary from `ports()` lives until the call returns, and the result holds its own
    // copies of the names.
    const PortChanges changes = port_changes(listed, ports());
    std::erase_if(systems_->ports, [&](const auto& port) {
        return std::find(changes.close.begin(), changes.close.end(), port->name) !=
               changes.close.end();
    });
    std::vector<std::string> opened;
    for (const std::string& name : changes.open) {
        // A port that fails to open is not stored, so the next listing offers it again.
        if (systems_->open(name, api)) opened.push_back(name);
    }
    return opened;
}

void MidiInput::take(std::vector<MidiEvent>& out) {
    // Marks where this call's events begin; what the caller already had in `out` keeps its place.
    const std::size_t from = out.size();
    for (const auto& port : systems_->ports) {
        while (auto event = port->ring->pop()) out.push_back(*event);
    }
    // Each ring is already in order, so only several ports need merging: stamps 3, 9 from one and
    // 5 from another become 3, 5, 9. The stable sort keeps equal stamps of one port in order.
    if (systems_->ports.size() > 1) {
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                         [](const MidiEvent& a, const MidiEvent& b) { return a.at < b.at; });
    }
}

bool MidiInput::connected() const {
    return !systems_->ports.empty();
}

std::vector<std::string> MidiInput::ports() const {
    std::vector<std::string> names;
    for (const auto& port : systems_->ports) names.push_back(port->name);
    return names;
}

}  // namespace velorin
