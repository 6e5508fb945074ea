#pragma once
// The writing steps every section document shares.
#include <cstddef>
#include <string>
#include <string_view>

#include "document/block.hpp"

namespace velorin {

// Separation rule: ends what has been written with a blank line before the
// next header. Appends one line feed when the output is exactly one
// character long, or longer and not ending in two line feeds; an empty output
// gets nothing, so a document never starts with a blank line.
void separate(std::string& out);

// Writes a sub-block at `depth` (0 for a "##" header) and its children.
void serialize_instance(std::string& out, const Instance& instance, std::size_t depth);

// Appends `line` and a line feed, so that reading gives `line` back: a line
// ending in a carriage return is written with one more before the feed.
void write_line(std::string& out, std::string_view line);

// Writes each line as write_line does.
void write_lines(std::string& out, const Lines& lines);

}  // namespace velorin
