#pragma once
// Passing a failure on: declares `name` as the result of `expression` (a
// std::expected) and, when it holds an error, returns that error from the
// calling function (whose own error type must be constructible from it).
//
//     VELORIN_TRY(count, parse_count(word));
//     return *count * 2;
#include <expected>
#include <utility>

#define VELORIN_TRY(name, expression) \
    auto name = (expression);         \
    if (!name) return std::unexpected(std::move(name).error())
