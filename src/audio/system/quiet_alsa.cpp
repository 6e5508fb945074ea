#include "audio/system/quiet_alsa.hpp"

#include <alsa/asoundlib.h>

namespace velorin {
namespace {

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa() {
    // SDL loads the same libasound, so its handler is this one too.
    snd_lib_error_set_handler(say_nothing);
}

}  // namespace velorin
