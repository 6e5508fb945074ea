#pragma once

#include <string>
#include <utility>

namespace velorin {

// Why a song could not be rendered or played: the audio layer's failure.
// `name` is the offending word, `detail` the inner message (decoder text,
// parse error, the song length limit's text).
struct PlayerError {
    enum class Kind {
        sink,
        sound,
        sample,
        song,
        layer,
        motif,
        cycle,
        scale,
        tuning,
        reverb,
        wave,
        voice,
        note,
        voice_sound,
        graph_sound,
        bad_graph,
        open,
        decode,
        read,
        document,
        length,
    };

    Kind kind = Kind::sink;
    std::string name;
    std::string detail;

    std::string display() const;
    bool operator==(const PlayerError&) const = default;

    static PlayerError make(Kind kind, std::string name = {}, std::string detail = {}) {
        return PlayerError{kind, std::move(name), std::move(detail)};
    }
    static PlayerError unknown_sound(std::string name) {
        return make(Kind::sound, std::move(name));
    }
    static PlayerError unknown_sample(std::string name) {
        return make(Kind::sample, std::move(name));
    }
    static PlayerError unknown_wave(std::string name) { return make(Kind::wave, std::move(name)); }
    static PlayerError graph_sound(std::string name) {
        return make(Kind::graph_sound, std::move(name));
    }
    static PlayerError voice_sound(std::string name) {
        return make(Kind::voice_sound, std::move(name));
    }
    static PlayerError open_failed(std::string path, std::string why) {
        return make(Kind::open, std::move(path), std::move(why));
    }
    static PlayerError decode_failed(std::string path, std::string why) {
        return make(Kind::decode, std::move(path), std::move(why));
    }
};

}  // namespace velorin
