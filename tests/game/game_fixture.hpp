#pragma once
// A game over songs written into a temporary folder, with an optional save
// directory, driven through its keys and steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/audio/audio.hpp"
#include "game/piano/keyboard.hpp"
#include "game/songs/library.hpp"
#include "game/state/game.hpp"
#include "temp_root.hpp"

namespace velorin::testing {

namespace fs = std::filesystem;

// Four notes a second apart on four pitches, two seconds of song.
inline const std::string short_song =
    "# Meta\ntitle Short\n\n# Songs\n## main\ntempo 60\nlength 6\nlayer Lead\n\n# Layers\n## "
    "Lead\nsine 0 0 1\nsine 1 4 1\nsine 2 7 1\nsine 3 12 1\n";

class GameTest : public TempRootTest {
  protected:
    songs::LibrarySong song(const std::string& name, const std::string& text = short_song) {
        auto read = songs::read_song(put("music" / fs::path(name), text), std::nullopt);
        EXPECT_TRUE(read.has_value()) << read.error().display();
        return read.value();  // throws, and fails the test, on an error
    }

    // A game with `count` copies of the short song and, when `saving`, a save
    // directory in the temporary folder.
    std::unique_ptr<Game> game(std::size_t count, bool saving = false) {
        std::vector<songs::LibrarySong> list;
        for (std::size_t i = 0; i < count; ++i) list.push_back(song(fmt_name(i)));
        std::optional<SaveDir> save;
        if (saving) save.emplace(root_ / "save");
        return std::make_unique<Game>(Config::builtin(), std::vector<Character>{}, std::move(list),
                                      save);
    }

    static std::string fmt_name(std::size_t i) { return "song" + std::to_string(i) + ".track"; }

    // Presses and releases a key around one step.
    static void tap(Game& game, Key key) {
        game.handle_key(key, true);
        game.update();
        game.handle_key(key, false);
        game.update();
    }

    static void steps(Game& game, int count) {
        for (int i = 0; i < count; ++i) game.update();
    }
};

// Steps until the song time reaches `time` (or the run ends).
inline void run_until(Game& game, float time) {
    for (int i = 0;
         i < 100000 && game.menu().screen() == Screen::Play && game.run().song_time() < time; ++i)
        game.update();
}

// The physical key that plays piano key `key`.
inline Key key_playing(std::uint32_t key) {
    for (int code = 0; code < 256; ++code) {
        const auto k = static_cast<Key>(code);
        if (step_of(key_name(k)) == key) return k;
    }
    return Key::Unknown;
}

// A game over one song with an offline sound system that the test pulls: each
// step first mixes a step's worth of output, as the device would. While
// `recording`, what the steps mixed is kept (48000 Hz stereo).
class SoundRun {
  public:
    explicit SoundRun(Game& game) : game_(game) {}
    void step() {
        if (Audio* audio = game_.audio()) {
            audio->system().render(buffer_);
            if (recording) output.insert(output.end(), buffer_.begin(), buffer_.end());
        }
        game_.update();
    }
    // Steps until the run ends, at most `seconds` of them.
    void to_results(double seconds) {
        for (int i = 0; i < seconds * 60 && game_.menu().screen() != Screen::Results; ++i) step();
    }
    double heard() const { return game_.audio()->position(0.0f); }

    bool recording = false;
    std::vector<float> output;

  private:
    Game& game_;
    std::vector<float> buffer_ = std::vector<float>(2 * 800);
};

inline std::unique_ptr<Audio> offline_audio(float volume) {
    return std::make_unique<Audio>(SoundSystem::offline(256), volume);
}

}  // namespace velorin::testing
