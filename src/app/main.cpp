/*
 * Hands the process arguments to run_native and returns its exit status.
 */
#include "app/native.hpp"

int main(int argc, char** argv) {
    return velorin::run_native(argc, argv);
}
