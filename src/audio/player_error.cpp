/*
 * Turns a PlayerError into one line of English text, picking the wording by `kind` and filling in
 * `name`, `detail`, both or neither.
 */
#include "audio/player_error.hpp"

#include <fmt/format.h>

namespace velorin {

// Reads only the fields its kind needs, so a `name` set on a `note`, `read` or `document` error is
// not shown. An empty field still formats, leaving empty quotes.
std::string PlayerError::display() const {
    switch (kind) {
        // Also the text of a default-constructed error, since `kind` starts as `sink`.
        case Kind::sink:
            return "could not create sink";
        case Kind::sound:
            return fmt::format("unknown sound '{}'", name);
        case Kind::sample:
            return fmt::format("unknown sample '{}'", name);
        case Kind::song:
            return fmt::format("unknown song '{}'", name);
        case Kind::layer:
            return fmt::format("unknown layer '{}'", name);
        case Kind::motif:
            return fmt::format("unknown motif '{}'", name);
        case Kind::cycle:
            return fmt::format("cyclic subtrack '{}'", name);
        case Kind::scale:
            return fmt::format("unknown scale '{}'", name);
        case Kind::tuning:
            return fmt::format("unknown tuning '{}'", name);
        case Kind::reverb:
            return fmt::format("unknown reverb '{}'", name);
        case Kind::wave:
            return fmt::format("unknown wave '{}'", name);
        case Kind::voice:
            return fmt::format("unknown voice '{}'", name);
        case Kind::note:
            return fmt::format("invalid note text: {}", detail);
        case Kind::voice_sound:
            return fmt::format("sound '{}' is a voice sound; enable the 'speech' feature", name);
        case Kind::graph_sound:
            return fmt::format("sound '{}' is a graph sound; enable the 'musiclang' feature", name);
        case Kind::bad_graph:
            return fmt::format("sound '{}' has an invalid graph: {}", name, detail);
        // `open_failed` stores the path in `name`: path "a.ogg" with reason "missing" gives "could
        // not open audio file 'a.ogg': missing".
        case Kind::open:
            return fmt::format("could not open audio file '{}': {}", name, detail);
        case Kind::decode:
            return fmt::format("could not decode audio file '{}': {}", name, detail);
        case Kind::read:
            return fmt::format("read error: {}", detail);
        case Kind::document:
            return fmt::format("document error: {}", detail);
        // `detail` is already the whole message, so it is returned without a prefix.
        case Kind::length:
            return detail;
    }
    // Reached only when `kind` holds a value outside the enumerators handled above; a new kind
    // needs its own case.
    return "unknown error";
}

}  // namespace velorin
