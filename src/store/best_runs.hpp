#pragma once
// When each best score was set and whether its run missed no note, kept in
// best_runs.cfg beside scores.cfg and accuracy.cfg, which keep their lines as
// before: versions that know nothing of this file read and write those as
// they always did.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

class BestRuns {
  public:
    // The run that scored `score`: its day ("2027-01-03") and whether no
    // note of it was missed.
    struct Entry {
        std::uint32_t score = 0;
        std::string date;
        bool full_combo = false;

        bool operator==(const Entry&) const = default;
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    // Reads "{score} {date} {fc|-} {key}" lines, the key escaped as in
    // scores.cfg; lines that do not fit (a date that is not YYYY-MM-DD, a
    // mark other than "fc" or "-") are skipped and a later line with the
    // same key wins.
    static BestRuns parse(std::string_view text);

    // One "{score} {date} {fc|-} {key}" line per entry, in key order.
    std::string serialize() const;

    // Keeps the day and the full combo of a new best score; a date that is
    // not YYYY-MM-DD is not kept.
    void record(std::string_view key, std::uint32_t score, std::string_view date, bool full_combo);

    // What was saved with `best`, the key's best score; none when the best
    // was set without it, so it never outlives its score.
    std::optional<Entry> of(std::string_view key, std::uint32_t best) const;

    const Map& entries() const { return entries_; }
    bool operator==(const BestRuns&) const = default;

  private:
    Map entries_;
};

// Today's date in local time as YYYY-MM-DD.
std::string today();

// Whether `text` is a date written YYYY-MM-DD (month 01..12, day 01..31).
bool is_day(std::string_view text);

}  // namespace velorin
