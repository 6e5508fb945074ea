#pragma once

namespace velorin {

// The desktop entry: the process arguments in, the exit status out, with
// standard output and standard error as the streams.
int run_native(int argc, const char* const* argv);

}  // namespace velorin
