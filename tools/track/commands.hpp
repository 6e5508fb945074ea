#pragma once
// The commands of velorin-track. Each takes the arguments after the command
// name and returns the process exit status.
#include <span>
#include <string>

namespace velorin::track_tool {

using Args = std::span<const std::string>;

int run_check(Args args);
int run_fmt(Args args);
int run_midi(Args args);
int run_chart(Args args);
int run_render(Args args);
int run_play(Args args);
int run_songs(Args args);
int run_onsets(Args args);
int run_autoplay(Args args);
int run_sound_table(Args args);

}  // namespace velorin::track_tool
