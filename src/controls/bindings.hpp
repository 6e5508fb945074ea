#pragma once
// The map from the game's actions to the inputs that trigger them.
#include <map>
#include <span>
#include <vector>

#include "controls/action.hpp"
#include "controls/button_source.hpp"

namespace velorin {

class Bindings {
  public:
    // Appends `source` to the action's sources.
    Bindings& button(Action action, ButtonSource source);

    // The action's sources in the order they were added; none for an unbound action.
    std::span<const ButtonSource> sources(Action action) const;

  private:
    std::map<Action, std::vector<ButtonSource>> sources_;
};

}  // namespace velorin
