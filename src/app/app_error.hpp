#pragma once
// The failure of the application layer (start-up, the window, headless
// pictures): one line for standard error. A lower layer's failure becomes one
// with its own text, so `VELORIN_TRY` passes it on unchanged.
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

#include "document/any_error.hpp"

namespace velorin {

struct AppError {
    std::string message;

    AppError() = default;
    explicit AppError(std::string text) : message(std::move(text)) {}
    template <DisplayableError E>
    requires(!std::same_as<std::remove_cvref_t<E>, AppError>)
        AppError(const E& error)  // NOLINT(google-explicit-constructor): passing on is the point
        : message(error.display()) {}

    std::string display() const { return message; }
};

}  // namespace velorin
