#pragma once
// The accuracy of each best score, kept in accuracy.cfg beside scores.cfg,
// which keeps its "{score} {key}" lines exactly as before: versions that know
// nothing of accuracies read and write scores.cfg as they always did.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velorin {

class BestAccuracies {
  public:
    // The accuracy (percent, two decimals) of the run that scored `score`.
    struct Entry {
        std::uint32_t score = 0;
        double accuracy = 0.0;

        bool operator==(const Entry&) const = default;
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    // Reads "{accuracy} {score} {key}" lines, the key as in scores.cfg; lines
    // that do not fit (an accuracy outside 0..100, a score that is no whole
    // number) are skipped and a later line with the same key wins.
    static BestAccuracies parse(std::string_view text);

    // One "{accuracy} {score} {key}" line per entry, in key order, the
    // accuracy with two decimals ("97.25 8765432 fur_elise.track").
    std::string serialize() const;

    // Keeps the accuracy of a new best score to two decimals, as the game
    // writes it.
    void record(std::string_view key, std::uint32_t score, double accuracy);

    // The accuracy saved with `best`, the key's best score; none when the
    // best was set without one (an older version scored it, or none was
    // saved), so an accuracy never outlives its score.
    std::optional<double> of(std::string_view key, std::uint32_t best) const;

    const Map& entries() const { return entries_; }
    bool operator==(const BestAccuracies&) const = default;

  private:
    Map entries_;
};

}  // namespace velorin
