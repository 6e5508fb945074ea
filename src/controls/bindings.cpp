/*
 * Stores a list of input sources per action, filled through chainable `button` calls.
 */
#include "controls/bindings.hpp"

#include <utility>

namespace velorin {

Bindings& Bindings::button(Action action, ButtonSource source) {
    sources_[action].push_back(std::move(source));
    return *this;
}

// The span views the stored vector, so a later `button` call for the same action can invalidate
// it.
std::span<const ButtonSource> Bindings::sources(Action action) const {
    const auto it = sources_.find(action);
    if (it == sources_.end()) return {};
    return it->second;
}

}  // namespace velorin
