#pragma once
// The game's own option table, so the engine's tests exercise every kind,
// scope, switch and default the game relies on.
#include "app/option_table.hpp"
#include "options/options.hpp"

namespace velorin::cli::testing {

inline OptionsBuilder game_table_builder() {
    return velorin::options_builder();
}

// Dereferences the result of build() directly, so the rows above must form a table that build()
// accepts.
inline Options game_table() {
    return *game_table_builder().build();
}

}  // namespace velorin::cli::testing
