/*
 * Moves a line error's message into a document error at the same line.
 */
#include "song/track/multisong/line_error.hpp"

#include "song/track/format/track_error.hpp"

namespace velorin::multisong {

ParseError to_parse_error(LineError error) {
    return track::at_line(error.line, std::move(error.message));
}

}  // namespace velorin::multisong
