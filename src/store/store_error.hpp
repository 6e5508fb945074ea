#pragma once
// The failure of the save store: a file that could not be read, written,
// copied or removed, with its one-line text ("cannot write {path}: {reason}").
#include <string>

namespace velorin {

struct StoreError {
    std::string message;

    std::string display() const { return message; }
    bool operator==(const StoreError&) const = default;
};

}  // namespace velorin
