#pragma once
// The results of a run as autoplay and replay print them: "title", "perfect",
// "great", "good", "miss", "max combo", "score", "rank" and "failed" lines.
#include "game/run/results.hpp"

namespace velorin::track_tool {

void print_results(const Results& results);

}  // namespace velorin::track_tool
