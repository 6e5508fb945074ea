#pragma once
// A type-erased error with a one-line display, used where the document layer
// carries errors of section parsers it knows nothing about.
#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace velorin {

template <class E>
concept DisplayableError = requires(const E& error) {
    { error.display() } -> std::convertible_to<std::string>;
};

// A plain message as an error.
struct ErrorText {
    std::string text;
    std::string display() const { return text; }
};

class AnyError {
  public:
    template <DisplayableError E>
    requires(!std::same_as<std::remove_cvref_t<E>, AnyError>)
        AnyError(E error)  // NOLINT(google-explicit-constructor): wrapping is the point
        : holder_(std::make_shared<const Holder<E>>(std::move(error))) {}

    static AnyError message(std::string text) { return AnyError(ErrorText{std::move(text)}); }

    // Empty only for a moved-from error.
    std::string display() const { return holder_ ? holder_->display() : std::string(); }

    // The wrapped error when it has exactly the type E, else null.
    template <class E>
    const E* get_if() const {
        const auto* holder = dynamic_cast<const Holder<E>*>(holder_.get());
        return holder != nullptr ? &holder->value : nullptr;
    }

  private:
    struct Base {
        virtual ~Base() = default;
        virtual std::string display() const = 0;
    };
    template <class E>
    struct Holder final : Base {
        explicit Holder(E v) : value(std::move(v)) {}
        std::string display() const override { return value.display(); }
        E value;
    };
    std::shared_ptr<const Base> holder_;
};

}  // namespace velorin
