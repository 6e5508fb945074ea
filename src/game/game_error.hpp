#pragma once
// The failure of the game layer (its rules, charts, songs,
// imports, instruments and the game itself): one line of text. A lower layer's failure becomes one
// with its own text, so `VELORIN_TRY` passes it on unchanged.
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "document/any_error.hpp"

namespace velorin {

struct GameError {
    std::string message;

    GameError() = default;
    explicit GameError(std::string text) : message(std::move(text)) {}
    template <DisplayableError E>
    requires(!std::same_as<std::remove_cvref_t<E>, GameError>)
        GameError(const E& error)  // NOLINT(google-explicit-constructor): passing on is the point
        : message(error.display()) {}

    std::string display() const { return message; }
};

}  // namespace velorin
