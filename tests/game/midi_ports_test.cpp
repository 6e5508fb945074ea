// The ports the game keeps open after each listing: new keyboards open,
// vanished ones close, "Through" ports and the game's own never open.
#include "game/midi/midi_ports.hpp"

#include <gtest/gtest.h>

namespace velorin {
namespace {

// Port names go first through the name filter alone and then through port_changes, which compares
// a fresh listing with the ports already open and says which to open and which to close.
TEST(WantedPort, SkipsThroughPortsAndTheGamesOwn) {
    struct Case {
        const char* name;
        bool wanted;
    };
    const Case cases[] = {
        {"Digital Piano:Digital Piano MIDI 1 24:0", true},
        {"a2j:USB Keys [20] (capture): USB Keys MIDI 1", true},
        {"test-keys:keys", true},
        {"Midi Through:Midi Through Port-0 14:0", false},
        {"Velorin:keys 128:0", false},
        {"Velorin-01:keys", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(wanted_port(c.name), c.wanted) << c.name;
}

TEST(PortChanges, OpensNewPortsOnceAndClosesVanishedOnes) {
    const std::vector<std::string> open{"a:keys", "b:keys"};
    // b:keys is in both lists and needs nothing, a:keys is no longer listed and closes, and c:keys
    // is listed twice but must open once. The other two are refused by name.
    const std::vector<std::string> listed{"b:keys", "Midi Through:Port-0", "c:keys", "c:keys",
                                          "Velorin:in"};
    const PortChanges changes = port_changes(listed, open);
    EXPECT_EQ(changes.open, std::vector<std::string>{"c:keys"});
    EXPECT_EQ(changes.close, std::vector<std::string>{"a:keys"});

    const PortChanges none = port_changes(open, open);
    EXPECT_TRUE(none.open.empty());
    EXPECT_TRUE(none.close.empty());
    // An empty listing closes every open port, in the order they were held.
    const PortChanges gone = port_changes({}, open);
    EXPECT_EQ(gone.close, open);
}

}  // namespace
}  // namespace velorin
