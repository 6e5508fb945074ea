#pragma once

#include <string_view>

namespace velorin {

// True when the text after the last '.' is wav, ogg, mp3 or flac, ignoring case.
bool is_audio_filename(std::string_view name);

}  // namespace velorin
