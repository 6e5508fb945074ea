/*
 * Pins the names of the Key values and the mapping from SDL scancodes to them. Beside tables of
 * sample pairs, three tests walk a whole range: one checks that each key has its own name, one
 * that no two scancodes share a key apart from listed twins, and one that the keys no scancode
 * reaches are exactly the listed ones. The walks cast plain integers to Key, which needs the
 * values to run from 0 to key_count - 1 without gaps. Adding a key means updating the count and
 * perhaps the list of unreachable keys.
 */
#include "controls/key.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/scancode.hpp"

namespace velorin {
namespace {

TEST(KeyName, NamesEveryKeyOnceByItsCodeValue) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < key_count; ++i) {
        const auto name = key_name(static_cast<Key>(i));
        EXPECT_FALSE(name.empty()) << "key " << i;
        // The set drops repeats, so its size equals key_count only if no two keys share a name.
        names.emplace(name);
    }
    // A fixed number, so that adding or removing a key fails here until it is changed as well.
    EXPECT_EQ(key_count, 195u);
    EXPECT_EQ(names.size(), key_count);
}

TEST(KeyName, SpellsTheCodeValues) {
    // Samples from different groups of keys, including Unknown, which has a name like any other
    // key.
    const struct {
        Key key;
        const char* name;
    } cases[] = {
        {Key::Eject, "Eject"},
        {Key::F1, "F1"},
        {Key::F35, "F35"},
        {Key::Unknown, "Unknown"},
        {Key::Digit0, "Digit0"},
        {Key::Digit9, "Digit9"},
        {Key::KeyA, "KeyA"},
        {Key::KeyZ, "KeyZ"},
        {Key::Lang5, "Lang5"},
        {Key::Numpad0, "Numpad0"},
        {Key::NumpadSubtract, "NumpadSubtract"},
        {Key::SuperLeft, "SuperLeft"},
        {Key::ArrowUp, "ArrowUp"},
        {Key::BrowserStop, "BrowserStop"},
    };
    for (const auto& c : cases) EXPECT_EQ(key_name(c.key), c.name);
}

TEST(KeyFromScancode, MapsEachPhysicalKey) {
    // Samples picked around places where the two orders differ. SDL keeps F1 to F12 and F13 to F24
    // in separate blocks, so both ends of each join are listed, and the keypad also has its 0
    // after its 9. Two scancodes may give the same key, as the two mute codes do.
    const struct {
        SDL_Scancode scancode;
        Key key;
    } cases[] = {
        {SDL_SCANCODE_A, Key::KeyA},
        {SDL_SCANCODE_D, Key::KeyD},
        {SDL_SCANCODE_Z, Key::KeyZ},
        // SDL puts 1..9 before 0, the keys run from 0.
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
        {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_EQUALS, Key::Equal},
        {SDL_SCANCODE_NONUSBACKSLASH, Key::IntlBackslash},
        {SDL_SCANCODE_NONUSHASH, Key::Backslash},
        {SDL_SCANCODE_UP, Key::ArrowUp},
        {SDL_SCANCODE_RIGHT, Key::ArrowRight},
        {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
        {SDL_SCANCODE_KP_0, Key::Numpad0},
        {SDL_SCANCODE_KP_9, Key::Numpad9},
        {SDL_SCANCODE_KP_MINUS, Key::NumpadSubtract},
        {SDL_SCANCODE_KP_PERIOD, Key::NumpadDecimal},
        {SDL_SCANCODE_APPLICATION, Key::ContextMenu},
        {SDL_SCANCODE_LGUI, Key::SuperLeft},
        {SDL_SCANCODE_RALT, Key::AltRight},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_F13, Key::F13},
        {SDL_SCANCODE_F24, Key::F24},
        {SDL_SCANCODE_INTERNATIONAL1, Key::IntlRo},
        {SDL_SCANCODE_INTERNATIONAL2, Key::KanaMode},
        {SDL_SCANCODE_INTERNATIONAL3, Key::IntlYen},
        {SDL_SCANCODE_INTERNATIONAL4, Key::Convert},
        {SDL_SCANCODE_INTERNATIONAL5, Key::NonConvert},
        {SDL_SCANCODE_LANG1, Key::Lang1},
        {SDL_SCANCODE_LANG5, Key::Lang5},
        {SDL_SCANCODE_MUTE, Key::AudioVolumeMute},
        {SDL_SCANCODE_AUDIOMUTE, Key::AudioVolumeMute},
        {SDL_SCANCODE_AUDIOPLAY, Key::MediaPlayPause},
        {SDL_SCANCODE_AC_BOOKMARKS, Key::BrowserFavorites},
        {SDL_SCANCODE_COMPUTER, Key::LaunchApp1},
        {SDL_SCANCODE_CALCULATOR, Key::LaunchApp2},
        {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
        // Keys without a code value of their own.
        {SDL_SCANCODE_UNKNOWN, Key::Unknown},
        {SDL_SCANCODE_LANG6, Key::Unknown},
        {SDL_SCANCODE_KP_00, Key::Unknown},
        {SDL_SCANCODE_BRIGHTNESSUP, Key::Unknown},
        {SDL_SCANCODE_MODE, Key::Unknown},
        {SDL_SCANCODE_KP_EQUALSAS400, Key::Unknown},
        // Past the table (values a scancode can hold without leaving its enum's range).
        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), Key::Unknown},
        {static_cast<SDL_Scancode>(1000), Key::Unknown},
    };
    for (const auto& c : cases) {
        // A failure prints the number and the name of the key it gave, since the enum values alone
        // are hard to read.
        EXPECT_EQ(key_from_scancode(c.scancode), c.key)
            << "scancode " << c.scancode << " gave " << key_name(key_from_scancode(c.scancode));
    }
}

TEST(KeyFromScancode, GivesEachKeyToOneScancodeExceptTheKnownTwins) {
    // Inverts the mapping: for each key, the scancodes that lead to it, in ascending order because
    // the loop counts upwards. The lists in twins have to be in ascending order too, as vectors
    // compare element by element.
    std::map<Key, std::vector<int>> scancodes;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const Key key = key_from_scancode(static_cast<SDL_Scancode>(s));
        // Unknown is left out because many scancodes share it and it would fail the one-scancode
        // rule.
        if (key != Key::Unknown) scancodes[key].push_back(s);
    }
    // The ISO "#~" key is Backslash by its code value; mute comes from the
    // keyboard page and from the consumer page.
    const std::map<Key, std::vector<int>> twins = {
        {Key::Backslash, {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}},
        {Key::AudioVolumeMute, {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE}},
    };
    for (const auto& [key, codes] : scancodes) {
        if (const auto twin = twins.find(key); twin != twins.end()) {
            // A twin must have exactly its listed scancodes, so a third one for Backslash fails
            // here as well.
            EXPECT_EQ(codes, twin->second) << key_name(key);
        } else {
            EXPECT_EQ(codes.size(), 1u) << key_name(key) << " has " << codes.size() << " scancodes";
        }
    }
}

TEST(KeyFromScancode, ReachesEveryKeySdlHasAScancodeFor) {
    // Unknown ends up in this set too, through the scancodes that have no key of their own, so it
    // needs no entry among the unreachable ones.
    std::set<Key> reached;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        reached.insert(key_from_scancode(static_cast<SDL_Scancode>(s)));
    // Keys SDL2 has no scancode for.
    const std::set<Key> unreachable = {
        Key::WakeUp,   Key::Meta,       Key::Hyper, Key::Turbo,  Key::Resume, Key::Suspend,
        Key::Hiragana, Key::Katakana,   Key::F25,   Key::F26,    Key::F27,    Key::F28,
        Key::F29,      Key::F30,        Key::F31,   Key::F32,    Key::F33,    Key::F34,
        Key::F35,      Key::NumpadStar, Key::Fn,    Key::FnLock,
    };
    for (std::size_t i = 0; i < key_count; ++i) {
        const Key key = static_cast<Key>(i);
        // Two bools differ only if one is true, so each key must be in exactly one of the sets.
        // KeyA is reached and not listed; F25 is listed and not reached. The test fails if a
        // mapping is lost, and also if a listed key gains a scancode and stays in the list.
        EXPECT_NE(reached.contains(key), unreachable.contains(key)) << key_name(key);
    }
}

}  // namespace
}  // namespace velorin
