// Loads a song program from in-memory sources cut out of the input: the
// parts between "\n--- " lines become a.track, b.track, ... (the first is
// the entry), so imports between them, cycles and aliases all get exercised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/track/multisong/program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<NamedSource> sources;
    constexpr std::string_view cut = "\n--- ";
    std::size_t start = 0;
    while (sources.size() < 8) {
        const std::size_t next = input.find(cut, start);
        const std::string name(1, static_cast<char>('a' + sources.size()));
        sources.emplace_back(name + ".track", std::string(input.substr(start, next - start)));
        if (next == std::string_view::npos) break;
        start = next + cut.size();
    }
    auto program = SongProgram::from_sources("a.track", sources);
    if (!program) {
        (void)program.error().display();
        return 0;
    }
    (void)program->entry_song();
    for (const auto& song : program->document.sections.songs.entries) {
        (void)program->song_length(song.name);
        for (const Jump& jump : song.value.jumps) (void)program->resolve_jump(jump);
        for (const JumpAt& timed : song.value.timed_jumps) (void)timed.at.beat_in(song.value.markers);
    }
    (void)program->document.serialize();
    return 0;
}
