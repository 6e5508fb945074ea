/*
 * Maps a converted note to a sound name through fixed tables: a track name is searched in the
 * sound list, a drum key goes through a switch, and a program number indexes a 128-entry table
 * expanded from ranges at compile time. There is no mutable state and no call order to keep. The
 * returned views point at string literals, so callers may hold them for as long as they like.
 */
#include "song/track/midi/sounds.hpp"

#include <array>
#include <string>

namespace velorin {
namespace {

// The stated size must match the list: one name too many fails to compile, while one too few
// leaves an empty view at the end that an empty lookup text would match.
constexpr std::array<std::string_view, 41> kSounds = {
    "lead",      "marimba", "glock",    "pluck",    "pad",      "bass",  "drone",
    "reed",      "flute",   "sax",      "piano",    "panflute", "horn",  "strings",
    "timpani",   "pulse1",  "pulse2",   "tri_bass", "blip",     "arp",   "lead_saw",
    "noise_hit", "kick",    "tom",      "snare",    "clap",     "rim",   "hihat",
    "openhat",   "pulse",   "grit",     "stab",     "razor",    "ping",  "boom",
    "riser",     "koto",    "shamisen", "shaku",    "furin",    "taiko",
};

// Program ranges, inclusive; programs not listed play noise_hit.
struct ProgramRange {
    std::uint8_t first;
    std::uint8_t last;
    std::string_view sound;
};

// The ranges do not overlap, so their order is free; if two did, the later one would win. Together
// they cover 0 to 119, which leaves 120 to 127 on the default.
constexpr ProgramRange kPrograms[] = {
    {0, 5, "piano"},     {6, 7, "pluck"},       {24, 29, "pluck"},      {46, 46, "pluck"},
    {104, 105, "pluck"}, {8, 10, "glock"},      {14, 14, "glock"},      {31, 31, "glock"},
    {112, 112, "glock"}, {11, 13, "marimba"},   {108, 108, "marimba"},  {114, 114, "marimba"},
    {15, 15, "koto"},    {107, 107, "koto"},    {16, 19, "drone"},      {30, 30, "drone"},
    {96, 103, "drone"},  {109, 109, "drone"},   {20, 23, "reed"},       {68, 71, "reed"},
    {111, 111, "reed"},  {32, 37, "bass"},      {38, 39, "tri_bass"},   {40, 45, "strings"},
    {48, 49, "strings"}, {110, 110, "strings"}, {47, 47, "timpani"},    {50, 54, "pad"},
    {88, 95, "pad"},     {55, 55, "boom"},      {118, 118, "boom"},     {56, 61, "horn"},
    {62, 63, "lead"},    {82, 87, "lead"},      {64, 67, "sax"},        {72, 74, "flute"},
    {76, 76, "flute"},   {75, 75, "panflute"},  {78, 79, "panflute"},   {77, 77, "shaku"},
    {80, 80, "pulse1"},  {81, 81, "lead_saw"},  {106, 106, "shamisen"}, {113, 113, "rim"},
    {115, 115, "rim"},   {116, 116, "taiko"},   {117, 117, "tom"},      {119, 119, "openhat"},
};

constexpr std::array<std::string_view, 128> build_program_table() {
    std::array<std::string_view, 128> table{};
    for (auto& s : table) s = "noise_hit";
    for (const auto& r : kPrograms) {
        // Both ends are written, so {6, 7} fills entries 6 and 7; a range past 127 would index
        // outside the table and stop compilation.
        for (int p = r.first; p <= r.last; ++p) table[static_cast<std::size_t>(p)] = r.sound;
    }
    return table;
}

constexpr auto kProgramTable = build_program_table();

}  // namespace

std::span<const std::string_view> builtin_sound_names() {
    return kSounds;
}

std::optional<std::string_view> builtin_sound_for_name(std::string_view name) {
    std::string lower(name);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto sound : kSounds) {
        // Returns the view from the table, since one into the local lower-cased copy would dangle.
        if (sound == lower) return sound;
    }
    return std::nullopt;
}

std::string_view drum_sound(std::uint8_t key) {
    switch (key) {
        case 35:
        case 36:
            return "kick";
        case 37:
            return "rim";
        case 38:
        case 40:
            return "snare";
        case 39:
            return "clap";
        case 41:
        case 43:
        case 45:
        case 47:
        case 48:
        case 50:
        case 78:
        case 79:
            return "tom";
        case 46:
        case 49:
        case 51:
        case 52:
        case 55:
        case 57:
        case 59:
        case 80:
        case 81:
            return "openhat";
        case 53:
        case 56:
        case 58:
        case 65:
        case 66:
        case 67:
        case 68:
        case 75:
        case 76:
        case 77:
            return "rim";
        default:
            // The keys the kit has no own voice for: the low bongos and congas
            // become toms, everything else a closed hat.
            return key >= 60 && key <= 64 ? "tom" : "hihat";
    }
}

std::string_view program_sound(std::uint8_t program) {
    // The mask keeps the index inside the 128 entries: 128 wraps to program 0, the piano.
    return kProgramTable[program & 0x7F];
}

}  // namespace velorin
