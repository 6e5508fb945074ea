// Any track document that loads: its chart, the notes its layer render plays
// and its song length must describe the same notes.
#include "../../tests/support/expansion_agreement.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    const NamedSource sources[] = {
        {"a.track", std::string(reinterpret_cast<const char*>(data), size)}};
    auto program = SongProgram::from_sources("a.track", sources);
    if (!program) return 0;
    const std::string disagreement = testing::expansion_disagreement(*program);
    if (!disagreement.empty()) {
        std::fprintf(stderr, "%s\n", disagreement.c_str());
        std::abort();
    }
    return 0;
}
