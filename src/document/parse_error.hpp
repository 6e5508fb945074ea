#pragma once
// The error of reading a section document. Errors of typed sections travel
// inside it as `AnyError`, with the absolute line number when one is known.
#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "document/any_error.hpp"

namespace velorin {

class ParseError {
  public:
    // A header that goes more than one level deeper than the open ones.
    struct SubheaderWithoutHeader {};
    // An error without a line number (meta errors, whole-entry errors).
    struct Section {
        AnyError inner;
    };
    // An error at a line: relative to an entry while the entry parser returns
    // it, absolute in the file once the section list has shifted it.
    struct SectionAt {
        std::size_t line;
        AnyError inner;
        // Set once the line is a line of the file, so that an error from a
        // nested entry is not shifted a second time by the entry around it.
        bool absolute = false;
    };
    // An error inside an imported document.
    struct Import {
        std::string path;
        std::shared_ptr<const ParseError> inner;
    };
    using Variant = std::variant<SubheaderWithoutHeader, Section, SectionAt, Import>;

    ParseError(SubheaderWithoutHeader v) : value_(v) {}
    ParseError(Section v) : value_(std::move(v)) {}
    ParseError(SectionAt v) : value_(std::move(v)) {}
    ParseError(Import v) : value_(std::move(v)) {}

    static ParseError subheader_without_header() { return SubheaderWithoutHeader{}; }
    static ParseError section(AnyError inner) { return Section{std::move(inner)}; }
    static ParseError section_at(std::size_t line, AnyError inner) {
        return SectionAt{line, std::move(inner)};
    }
    // An error at a line of the file (never shifted again).
    static ParseError section_at_file(std::size_t line, AnyError inner) {
        return SectionAt{line, std::move(inner), true};
    }
    static ParseError import(std::string path, ParseError inner) {
        return Import{std::move(path), std::make_shared<const ParseError>(std::move(inner))};
    }

    // "subheader without an enclosing header", the inner text, "line {n}: {inner}"
    // or "in import {path}: {inner}".
    std::string display() const;

    const Variant& value() const { return value_; }
    template <class V>
    const V* get_if() const {
        return std::get_if<V>(&value_);
    }

    // The line number of a `SectionAt` error, else 0.
    std::size_t line() const;

    // The wrapped error of `Section` and `SectionAt`, else null.
    const AnyError* inner() const;

  private:
    Variant value_;
};

// Moves an entry-relative error by the entry's first line: a `SectionAt`
// line becomes base + line - 1; other errors, and `SectionAt` errors already
// at a file line, are returned unchanged.
ParseError shifted(ParseError error, std::size_t base);

// As `shifted`, and marks the result as a file line (used by
// `SectionList::from_blocks` and `parse_nested`).
ParseError shifted_to_file(ParseError error, std::size_t base);

}  // namespace velorin
