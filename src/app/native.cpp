/*
 * Copies the arguments after the program name into owned strings, then lets launch do the rest.
 */
#include "app/native.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "app/launch.hpp"

namespace velorin {

int run_native(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return launch(args, stdout, stderr);
}

}  // namespace velorin
