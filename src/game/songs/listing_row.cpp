/*
 * Puts a listing on one tab-separated line, with its source and format spelled as fixed words.
 */
#include "game/songs/listing_row.hpp"

#include <fmt/format.h>

#include "io/escape.hpp"

namespace velorin::songs {

namespace {

const char* source_name(SongSource source) {
    switch (source) {
        case SongSource::Assets:
            return "assets";
        case SongSource::Imported:
            return "imported";
        case SongSource::Extra:
            return "extra";
    }
    // Reached only for a value that none of the cases names; the field then still gets a word
    // instead of a null pointer.
    return "assets";
}

const char* format_name(SongFormat format) {
    switch (format.kind) {
        case SongFormat::Kind::Track:
            return "track";
        case SongFormat::Kind::Midi:
            return "midi";
        case SongFormat::Kind::Audio:
            return "audio";
    }
    return "track";
}

}  // namespace

std::string listing_row(const Listing& listing) {
    const LibrarySong& song = listing.song;
    // Notes are counted from the chart itself, so it must still hold them. A length of 61.5 prints
    // as 61.500.
    return fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{:.3f}\n", io::escape_controls(song.file_name),
                       io::escape_controls(song.chart.title), song_mode_name(song.mode()),
                       source_name(listing.source), format_name(listing.format),
                       song.chart.notes.size(), song.chart.length);
}

}  // namespace velorin::songs
