/*
 * Prints a finished run to standard output as nine lines of label and value, escaping control
 * characters in the title so that it stays on its own line.
 */
#include "results_lines.hpp"

#include <fmt/format.h>

#include "io/escape.hpp"

namespace velorin::track_tool {

void print_results(const Results& results) {
    // The counts are read by position: perfect, great, good, miss.
    fmt::print(
        "title {}\nperfect {}\ngreat {}\ngood {}\nmiss {}\nmax combo {}\nscore {}\nrank {}\n"
        "failed {}\n",
        io::escape_controls(results.title), results.counts[0], results.counts[1], results.counts[2],
        results.counts[3], results.max_combo, results.score, rank_name(results.rank),
        results.failed ? "yes" : "no");
}

}  // namespace velorin::track_tool
