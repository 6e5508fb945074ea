#pragma once
// ALSA, which SDL opens for sound on Linux, prints its own error lines to
// standard error when there is no sound card (two dozen at every start). The
// game says what matters itself, so ALSA's messages go nowhere.

namespace velorin {

// Sets ALSA's error handler to one that prints nothing; before SDL opens audio.
void quiet_alsa();

}  // namespace velorin
