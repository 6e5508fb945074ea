#pragma once
// The motif (song/model/motif.hpp) as the track format reads it, with the
// structure errors of its body.
#include <string>

#include "song/model/motif.hpp"

namespace velorin {

// A structure error of a motif body.
struct MotifBodyError {
    enum class Kind { NonCurveIndent, CurveWithoutNote };
    Kind kind = Kind::NonCurveIndent;

    // "indented motif line must be a 'pitch'/'volume' curve" or
    // "indented curve without a preceding motif note".
    std::string display() const;
    bool operator==(const MotifBodyError&) const = default;
};

}  // namespace velorin
