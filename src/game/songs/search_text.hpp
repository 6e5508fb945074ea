#pragma once
// Text compared as a player types it: letter case and accents do not count,
// so "fur" finds "Für Elise" and "DVORAK" finds "Dvořák".
#include <string>
#include <string_view>

namespace velorin::songs {

// The text in lower case with the accents of Latin letters taken off ("ß"
// reads "ss", "æ" "ae", "ø" "o"); other characters stay as they are, and
// bytes that are not UTF-8 are dropped.
std::string folded(std::string_view text);

// Whether `text` contains `query` when both are folded; an empty query is
// found in everything.
bool matches(std::string_view text, std::string_view folded_query);

// Compares folded titles as a reader orders them: runs of digits by their
// value ("Etude 2" before "Etude 10"), everything else byte by byte.
int natural_compare(std::string_view a, std::string_view b);

}  // namespace velorin::songs
