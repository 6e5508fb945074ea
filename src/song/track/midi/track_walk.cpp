/*
 * Walks a track's events once, in file order, and turns them into notes. Strikes wait in a queue
 * per channel and key until a release closes them, and releases under the pedal wait again in a
 * list per channel. Finished spans are sorted by start beat and only then built into notes, so the
 * bends and controls handed to a note cover the whole track, including changes after its strike.
 * The queues belong to the walker and are cleared at the start of each walk, so one walker must
 * not run two walks at once.
 */
#include "song/track/midi/track_walk.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "document/text.hpp"
#include "song/track/midi/build_note.hpp"
#include "song/track/midi/sounds.hpp"
#include "song/track/serialize/number.hpp"

namespace velorin {
namespace {

struct OpenNote {
    std::uint64_t start = 0;
    std::uint64_t order = 0;  // when it was struck, for closing leftovers in order
    std::uint8_t velocity = 0;
    // Taken when the key is struck, so a program change while the note sounds does not alter it.
    std::uint8_t program = 0;
};

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

// Open notes of every (channel, key), first struck first closed.
class OpenNotes {
  public:
    // The slot is channel * 128 + key and indexes the array unchecked, so the channel must be
    // below 16 and the key below 128.
    void open(std::size_t slot, OpenNote note) {
        if (!queues_[slot].touched) {
            queues_[slot].touched = true;
            touched_.push_back(slot);
        }
        queues_[slot].notes.push_back(note);
    }

    std::optional<OpenNote> close(std::size_t slot) {
        Queue& q = queues_[slot];
        // A release with nothing open on its key yields no note, and the caller ignores it.
        if (q.head == q.notes.size()) return std::nullopt;
        const OpenNote note = q.notes[q.head++];
        // A drained queue starts over at index 0, so a key struck many times does not pile up
        // closed notes. The slot stays marked as touched, which keeps it from being listed twice.
        if (q.head == q.notes.size()) {
            q.notes.clear();
            q.head = 0;
        }
        return note;
    }

    // Forgets every open note; only the touched slots are visited.
    void reset() {
        for (const std::size_t slot : touched_) queues_[slot] = Queue{};
        touched_.clear();
    }

    // The notes never closed, with their slots, in the order they were struck.
    std::vector<std::pair<std::size_t, OpenNote>> leftovers() const {
        std::vector<std::pair<std::size_t, OpenNote>> out;
        for (const std::size_t slot : touched_) {
            const Queue& q = queues_[slot];
            for (std::size_t i = q.head; i < q.notes.size(); ++i)
                out.emplace_back(slot, q.notes[i]);
        }
        // Slots are visited in the order they were first touched, which says nothing about later
        // strikes on them, hence the sort by strike number.
        std::sort(out.begin(), out.end(),
                  [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        return out;
    }

  private:
    struct Queue {
        std::vector<OpenNote> notes;
        // Notes before this index are closed; advancing it avoids shifting the vector on each
        // release.
        std::size_t head = 0;
        bool touched = false;
    };
    std::array<Queue, 16 * 128> queues_;
    std::vector<std::size_t> touched_;
};

std::string clean_track_name(std::string_view bytes) {
    std::string text;
    if (is_valid_utf8(bytes)) {
        text.assign(bytes);
    } else {
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                text += ch;
            } else {
                // Codes 0x80 to 0xFF take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    // Bytes of multi-byte characters are 0x80 or above, so this cannot split one. It runs before
    // the trim so that control characters at the ends go too.
    for (char& ch : text) {
        if (is_control(static_cast<unsigned char>(ch))) ch = ' ';
    }
    return std::string(trim(text));
}

// Constructor and destructor are defined here because the header only declares OpenNotes, and
// unique_ptr needs the full type to delete it.
TrackWalker::TrackWalker() : open_(std::make_unique<OpenNotes>()) {}
TrackWalker::~TrackWalker() = default;

WalkedTrack TrackWalker::walk(const MidiTrack& track, std::uint16_t ticks_per_quarter,
                              std::vector<MidiTempoChange>& tempo_changes) {
    WalkedTrack walked;
    OpenNotes* open = open_.get();
    // Leftovers are read without being removed, so notes the previous track left open would
    // otherwise leak into this one.
    open->reset();
    std::array<std::uint8_t, 16> programs{};
    std::array<std::vector<MidiBend>, 16> bends;
    std::array<ChannelControls, 16> controls;
    // Per channel: whether the sustain pedal is down, and the notes released
    // under it, which sound on until it lifts or their key is struck again.
    std::array<bool, 16> pedal{};
    std::array<std::vector<MidiNoteSpan>, 16> sustained;
    std::vector<MidiNoteSpan> spans;
    std::uint64_t order = 0;
    // Ends the channel's pedal-held notes at the tick: those of one key, or all of them when the
    // key is -1.
    const auto end_sustained = [&](std::uint8_t channel, std::uint64_t tick, int key) {
        auto& held = sustained[channel];
        std::erase_if(held, [&](MidiNoteSpan& span) {
            if (key >= 0 && span.key != key) return false;
            span.end_tick = tick;
            spans.push_back(span);
            return true;
        });
    };

    for (const SmfEvent& e : track.events) {
        const std::size_t slot = std::size_t{e.channel} * 128 + e.key;
        switch (e.kind) {
            case MidiEventKind::NoteOn:
                if (e.velocity > 0) {
                    // A key struck again while the pedal holds it restarts.
                    if (!sustained[e.channel].empty()) end_sustained(e.channel, e.tick, e.key);
                    open->open(slot, OpenNote{e.tick, order++, e.velocity, programs[e.channel]});
                    break;
                }
                [[fallthrough]];
            case MidiEventKind::NoteOff:
                if (const auto note = open->close(slot)) {
                    // Under the pedal this end tick is provisional. A key struck at 0 and released
                    // at 100 with the pedal down ends at 300 if the pedal lifts then, or at 200 if
                    // the key is struck again there.
                    const MidiNoteSpan span{e.channel,     e.key,       note->velocity,
                                            note->program, note->start, e.tick};
                    if (pedal[e.channel])
                        sustained[e.channel].push_back(span);
                    else
                        spans.push_back(span);
                }
                break;
            case MidiEventKind::Controller: {
                const auto value = static_cast<std::uint8_t>(e.value);
                ChannelControls& channel = controls[e.channel];
                if (e.key == kControllerSustain) {
                    // Values 64 to 127 mean down. Only the change from down to up ends held notes;
                    // repeated down values leave them sounding.
                    const bool down = value >= 64;
                    if (pedal[e.channel] && !down) end_sustained(e.channel, e.tick, -1);
                    pedal[e.channel] = down;
                } else if (e.key == kControllerVolume) {
                    channel.volume.push_back({e.tick, value});
                } else if (e.key == kControllerExpression) {
                    channel.expression.push_back({e.tick, value});
                } else if (e.key == kControllerPan) {
                    channel.pan.push_back({e.tick, value});
                }
                break;
            }
            case MidiEventKind::ProgramChange:
                programs[e.channel] = static_cast<std::uint8_t>(e.value);
                break;
            case MidiEventKind::PitchBend:
                bends[e.channel].push_back({e.tick, bend_semitones(e.value)});
                break;
            case MidiEventKind::Tempo:
                tempo_changes.push_back({e.tick, e.value});
                break;
            case MidiEventKind::TrackName:
            case MidiEventKind::InstrumentName:
                // The first name that is not empty after cleaning wins, whichever of the two kinds
                // it is; an index outside the texts is passed over.
                if (!walked.name && e.value < track.texts.size()) {
                    std::string name = clean_track_name(track.texts[e.value]);
                    if (!name.empty()) walked.name = std::move(name);
                }
                break;
        }
    }
    // A pedal still down at the end of the track would otherwise keep its notes out of the spans.
    for (std::uint8_t channel = 0; channel < 16; ++channel)
        end_sustained(channel, track.end_tick, -1);
    for (const auto& [slot, note] : open->leftovers()) {
        // Undoes the slot formula: slot 1340 is channel 10, key 60.
        spans.push_back({static_cast<std::uint8_t>(slot / 128),
                         static_cast<std::uint8_t>(slot % 128), note.velocity, note.program,
                         note.start, track.end_tick});
    }

    std::string_view track_sound;
    if (walked.name) {
        if (const auto sound = builtin_sound_for_name(*walked.name)) track_sound = *sound;
    }
    // The notes in order of their start beats (stable): sorting the small
    // spans by the start the note will get is far cheaper than moving notes.
    const double tpq = ticks_per_quarter == 0 ? 1.0 : ticks_per_quarter;
    std::vector<std::pair<float, std::size_t>> by_start;
    by_start.reserve(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        by_start.emplace_back(static_cast<float>(static_cast<double>(spans[i].start_tick) / tpq),
                              i);
    }
    // Notes with equal start beats keep the order in which their spans were finished.
    std::stable_sort(by_start.begin(), by_start.end(), [](const auto& a, const auto& b) {
        return float_total_before(a.first, b.first);
    });
    walked.notes.reserve(spans.size());
    for (const auto& [start, index] : by_start) {
        const MidiNoteSpan& span = spans[index];
        walked.notes.push_back(build_note(span, track_sound, bends[span.channel], ticks_per_quarter,
                                          controls[span.channel]));
    }
    return walked;
}

}  // namespace velorin
