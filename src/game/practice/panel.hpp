#pragma once
// The practice panel of the songs screen: the rows of the highlighted song's
// practice choices, the cursor on them, and the choices of every song it was
// opened for, kept until the game closes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/practice/bars.hpp"
#include "game/practice/choice.hpp"

namespace velorin {

enum class PracticeRow : std::uint8_t { Speed, FromBar, ToBar, Loop, NoFail, WaitForKeys, Start };

class PracticePanel {
  public:
    // Opens on the song known by `song` (its path), whose bars are `bars`,
    // with the choices it was left with; a piano song has the Wait for keys row.
    void open(std::string song, BarGrid bars, bool piano);
    void close() { open_ = false; }
    bool is_open() const { return open_; }

    std::vector<PracticeRow> rows() const;
    std::size_t cursor() const { return cursor_; }
    PracticeRow row() const { return rows()[cursor_]; }
    // Moves the cursor, wrapping around the rows.
    void move(int delta);
    void put_cursor(std::size_t row);
    // One step of the row under the cursor in `direction` (Wait for keys
    // flips `wait_for_keys`, the setting of that name); true when it changed.
    bool adjust(int direction, bool& wait_for_keys);

    const PracticeChoice& choice() const { return choice_; }
    const BarGrid& bars() const { return bars_; }
    const std::string& song() const { return song_; }
    // The choices left for a song, if the panel was opened for it.
    std::optional<PracticeChoice> kept(const std::string& song) const;

    // "Speed", "From bar", …
    static const char* label(PracticeRow row);
    // "75%", "bar 17 (0:42)", "on", …; empty for Start.
    std::string value(PracticeRow row, bool wait_for_keys) const;

  private:
    bool open_ = false;
    bool piano_ = false;
    std::string song_;
    BarGrid bars_;
    PracticeChoice choice_;
    std::size_t cursor_ = 0;
    std::map<std::string, PracticeChoice> kept_;
};

}  // namespace velorin
