#pragma once
// What the details panel of the song list writes, as plain functions of the
// highlighted song's details, kept apart from the drawing.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/view/screen_views.hpp"
#include "ui/painter.hpp"

namespace velorin::ui {

// "m:ss" of the whole seconds (rounded down); "0:00" for none.
std::string length_text(float seconds);

// "120 bpm", "72–160 bpm" for a tempo that changes (whole beats per minute),
// "—" when unknown.
std::string tempo_text(float low, float high);

// "1.2 / 2.3 / 3.1": notes per second at easy, normal and hard.
std::string densities_text(const std::array<float, 3>& notes_per_second);

// "Bundled", "Imported" or "Extra folder".
std::string_view source_label(songs::SongSource source);

// "MIDI · Imported": the format and the folder.
std::string format_text(const SongDetails& details);

// "BEST · NORMAL · LANES": whose best score the panel shows.
std::string best_heading(const SongDetails& details);

// "97.25 %"; empty when unknown.
std::string accuracy_text(const std::optional<double>& accuracy);

// "Reading songs 340 / 1000".
std::string reading_text(std::size_t done, std::size_t total);

// "Search: fur" while something is typed, else empty.
std::string search_text(std::string_view search);

// The text broken at spaces into at most `max_lines` lines of at most `room`
// width at `size`; the last line is cut with "…" when the text goes on.
std::vector<std::string> wrapped_lines(Painter& painter, float size, std::string_view text,
                                       float room, std::size_t max_lines);

}  // namespace velorin::ui
