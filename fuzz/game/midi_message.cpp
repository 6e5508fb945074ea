// Feeds arbitrary bytes to the MIDI message reader as one message: it must
// give nothing or an event whose note and value are data bytes, and only
// for the three kinds of message it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/midi/midi_event.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> message(data, size);
    const auto event = velorin::decode_midi(message, {});
    if (!event) return 0;
    if (size != 3 || event->note > 127 || event->value > 127) std::abort();
    const std::uint8_t status = data[0] & 0xF0;
    const bool note = status == 0x80 || status == 0x90;
    if (event->kind == velorin::MidiKind::Pedal ? (status != 0xB0 || data[1] != 64) : !note)
        std::abort();
    if (event->kind == velorin::MidiKind::NoteOn && event->value == 0) std::abort();
    return 0;
}
