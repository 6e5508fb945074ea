// Loads a song program from in-memory sources cut out of the input: the
// parts between "\n--- " lines become a.track, b.track, ... (the first is
// the entry), so imports between them, cycles and aliases all get exercised.
// An input that starts with "chain N\n" also gets chain0.track ..
// chain{N-1}.track, each importing the next and the last importing b.track,
// so that any part importing chain0.track reaches imports nested past the
// loader's depth limit, which no 64 KB input could spell out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "song/track/multisong/program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorin;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<NamedSource> sources;
    std::vector<NamedSource> chain;
    constexpr std::string_view chain_prefix = "chain ";
    constexpr std::size_t max_chain = 1000;
    if (input.starts_with(chain_prefix)) {
        std::size_t at = chain_prefix.size(), length = 0;
        while (at < input.size() && at < 10 && input[at] >= '0' && input[at] <= '9') {
            length = length * 10 + static_cast<std::size_t>(input[at++] - '0');
        }
        if (at < input.size() && input[at] == '\n') {
            input.remove_prefix(at + 1);
            length = std::min(length, max_chain);
            for (std::size_t i = 0; i < length; ++i) {
                const std::string next =
                    i + 1 < length ? "chain" + std::to_string(i + 1) : std::string("b");
                chain.emplace_back("chain" + std::to_string(i) + ".track",
                                   "@import " + next + ".track\n# Sounds\n\n## c" +
                                       std::to_string(i) + "\nsine 1\n");
            }
        }
    }
    constexpr std::string_view cut = "\n--- ";
    std::size_t start = 0;
    while (sources.size() < 8) {
        const std::size_t next = input.find(cut, start);
        const std::string name(1, static_cast<char>('a' + sources.size()));
        sources.emplace_back(name + ".track", std::string(input.substr(start, next - start)));
        if (next == std::string_view::npos) break;
        start = next + cut.size();
    }
    sources.insert(sources.end(), std::make_move_iterator(chain.begin()),
                   std::make_move_iterator(chain.end()));
    auto program = SongProgram::from_sources("a.track", sources);
    if (!program) {
        (void)program.error().display();
        return 0;
    }
    (void)program->entry_song();
    for (const auto& song : program->document.sections.songs.entries) {
        (void)program->song_length(song.name);
        for (const Jump& jump : song.value.jumps) (void)program->resolve_jump(jump);
        for (const JumpAt& timed : song.value.timed_jumps)
            (void)timed.at.beat_in(song.value.markers);
    }
    (void)program->document.serialize();
    return 0;
}
