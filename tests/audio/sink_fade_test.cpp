// The sink's fades: pause, resume and stop ramp the music instead of cutting
// it, a fade that is turned round goes on from the gain it had reached, a
// paused sink stops pulling its source, and a stopped sink ends by itself
// after its fade, with or without its handle.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "audio/system/sink.hpp"

namespace velorin {
namespace {

constexpr float level = 0.5f;

// A 44100 Hz stereo source that never ends: the constant `level`, or a sine
// of that amplitude; it counts the frames it has given.
class Music : public Source {
  public:
    Music(float frequency, std::size_t* given) : frequency_(frequency), given_(given) {}
    std::size_t fill(std::span<float> out) override {
        const std::size_t frames = out.size() / 2;
        for (std::size_t f = 0; f < frames; ++f, ++n_) {
            const float s = frequency_ == 0.0f
                                ? level
                                : level * static_cast<float>(std::sin(2.0 * std::numbers::pi *
                                                                      frequency_ * n_ / 44100.0));
            out[2 * f] = out[2 * f + 1] = s;
        }
        *given_ += frames;
        return frames;
    }
    unsigned rate() const override { return 44100; }
    unsigned channels() const override { return 2; }

  private:
    float frequency_;
    std::size_t* given_;
    std::uint64_t n_ = 0;
};

enum class Act { pause, resume, stop, stop_and_drop };

struct Event {
    std::size_t at;  // output frames after the warm-up
    Act act;
    float fade = sink_fade_seconds;  // of a stop
};

// What the output shows: with the constant source the sample is the gain
// times `level`.
struct Gain {
    std::size_t at;
    float gain;
};
struct Span {
    std::size_t from, to;  // [from, to) in output frames after the warm-up
};

struct Script {
    const char* name;
    std::vector<Event> events;
    std::vector<Gain> gains;
    std::vector<Span> silent;  // exact zeros, and the source is not pulled
    std::size_t length;        // frames pulled (unless the sink ends first)
    std::optional<Span> ends;  // the sink ends within [from, to)
};

constexpr std::size_t fade = sink_fade_frames;  // 1440: 30 ms at 48000 Hz
constexpr std::size_t check = 240;              // the sink reads its controls every 5 ms

const Script scripts[] = {
    {"pause fades out over 30 ms, then silence and the clock rests",
     {{1000, Act::pause}},
     {{999, 1.0f}, {1000 + fade / 2, 0.5f}, {1000 + fade - 1, 0.0f}},
     {{1000 + fade, 20000}},
     20000,
     std::nullopt},
    {"resume fades back in over 30 ms",
     {{1000, Act::pause}, {10000, Act::resume}},
     {{10000 + fade / 4, 0.25f}, {10000 + fade - 1, 1.0f}, {14999, 1.0f}},
     {{1000 + fade, 10000}},
     15000,
     std::nullopt},
    {"a pause during a fade-in goes down from where it had got to",
     {{1000, Act::pause}, {5000, Act::resume}, {5000 + fade / 3, Act::pause}},
     {{5000 + fade / 3 - 1, 1.0f / 3}, {5000 + fade / 3 + fade / 6, 1.0f / 6}},
     {{1000 + fade, 5000}, {5000 + fade / 3 + fade / 3, 12000}},
     12000,
     std::nullopt},
    {"a resume during a fade-out goes up from where it had got to",
     {{1000, Act::pause}, {1000 + fade / 2, Act::resume}},
     {{1000 + fade / 2 + fade / 4, 0.75f}, {1000 + fade, 1.0f}, {7999, 1.0f}},
     {},
     8000,
     std::nullopt},
    {"stop fades out and the sink ends by itself without its handle",
     {{1000, Act::stop_and_drop}},
     {{1000 + fade / 2, 0.5f}},
     {{1000 + fade, 1000 + fade + check}},
     20000,
     Span{1000 + fade, 1000 + fade + check}},
    {"a stop may ask for a longer fade",
     {{1000, Act::stop, 0.5f}},
     {{1000 + fade, 1.0f - 1440.0f / 24000.0f}, {1000 + 12000, 0.5f}, {1000 + 20000, 1.0f / 6}},
     {},
     40000,
     Span{1000 + 24000, 1000 + 24000 + check}},
    {"a stop while paused ends the silent sink at once",
     {{1000, Act::pause}, {5000, Act::stop}},
     {},
     {{1000 + fade, 5000}},
     20000,
     Span{5000, 5000 + check}},
};

struct Pulled {
    std::vector<float> out;                    // after the warm-up
    std::map<std::size_t, std::size_t> given;  // output frame -> source frames given by then
    std::optional<std::size_t> ended;          // the output frame the sink ended at
};

// Warms the sink up for 0.2 s, then pulls it in pieces of at most 240
// frames, acting at each event's frame.
Pulled run(const Script& script, float frequency) {
    SpentQueue spent;
    std::size_t given = 0;
    auto [sink, handle] = Sink::make(&spent);
    std::optional<SinkHandle> control(std::move(handle));
    EXPECT_TRUE(control->append(std::make_unique<Music>(frequency, &given)));
    std::vector<float> warm(2 * 9600);
    EXPECT_EQ(sink->fill(warm), 9600u);

    Pulled r;
    r.out.assign(2 * script.length, 0.0f);
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < script.length;) {
        while (next < script.events.size() && script.events[next].at == pos) {
            const Event& e = script.events[next++];
            switch (e.act) {
                case Act::pause:
                    control->pause();
                    break;
                case Act::resume:
                    control->resume();
                    break;
                case Act::stop:
                    control->stop(e.fade);
                    break;
                case Act::stop_and_drop:
                    control->stop(e.fade);
                    control.reset();
                    break;
            }
        }
        std::size_t n = std::min(check, script.length - pos);
        if (next < script.events.size()) n = std::min(n, script.events[next].at - pos);
        const std::size_t got = sink->fill(std::span(r.out.data() + 2 * pos, 2 * n));
        pos += got;
        r.given[pos] = given;
        if (got < n) {
            r.ended = pos;
            std::vector<float> more(2 * check);
            EXPECT_EQ(sink->fill(more), 0u) << "an ended sink stays ended";
            break;
        }
    }
    sink.reset();
    free_spent(spent);
    return r;
}

// The largest difference between two consecutive samples of the left channel.
float largest_step(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    float step = 0.0f;
    for (std::size_t f = from + 1; f < to; ++f)
        step = std::max(step, std::fabs(stereo[2 * f] - stereo[2 * f - 2]));
    return step;
}

TEST(SinkFade, PauseResumeAndStopRampWithoutAStep) {
    for (const Script& s : scripts) {
        for (const float frequency : {0.0f, 500.0f}) {
            SCOPED_TRACE(std::string(s.name) + (frequency == 0.0f ? ", constant" : ", sine"));
            const Pulled r = run(s, frequency);
            const std::size_t end = r.ended.value_or(s.length);
            // The music's own largest step, before anything happens.
            const float music = largest_step(r.out, 0, s.events.front().at);
            EXPECT_LE(largest_step(r.out, 0, end), music + 0.002f);
            if (frequency == 0.0f) {
                for (const Gain& g : s.gains)
                    EXPECT_NEAR(r.out[2 * g.at] / level, g.gain, 0.01f) << "at frame " << g.at;
            }
            for (const Span& quiet : s.silent) {
                const std::size_t to = std::min(quiet.to, end);
                for (std::size_t f = quiet.from; f < to; ++f)
                    ASSERT_EQ(r.out[2 * f], 0.0f) << "at frame " << f;
                // Once the fade is over the source is no longer pulled.
                const auto first = r.given.lower_bound(quiet.from + check);
                const auto last = std::prev(r.given.upper_bound(to));
                if (first != r.given.end() && first->first <= last->first) {
                    EXPECT_EQ(first->second, last->second) << "frames " << quiet.from << ".." << to;
                }
            }
            if (s.ends) {
                ASSERT_TRUE(r.ended.has_value());
                EXPECT_GE(*r.ended, s.ends->from);
                EXPECT_LT(*r.ended, s.ends->to);
            } else {
                EXPECT_FALSE(r.ended.has_value());
            }
        }
    }
}

TEST(SinkFade, FadeLengthsAreBounded) {
    struct Case {
        float seconds;
        std::uint32_t frames;
    };
    for (const Case c : {Case{0.03f, 1440}, Case{0.5f, 24000}, Case{0.0f, 1}, Case{-1.0f, 1},
                         Case{NAN, 1}, Case{1e9f, 60 * 48000}}) {
        EXPECT_EQ(fade_frames_for(c.seconds), c.frames) << c.seconds;
    }
}

}  // namespace
}  // namespace velorin
