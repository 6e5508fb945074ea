// The `serialize` of the note-level entry types: the bodies the track writer
// puts under each "## name" header.
#include "song/track/serialize/writer.hpp"

namespace velorin {

void Sound::serialize(std::string& out) const {
    write_sound(out, *this);
}
void Sample::serialize(std::string& out) const {
    write_sample(out, *this);
}
void Layer::serialize(std::string& out) const {
    write_layer(out, *this);
}
void Tuning::serialize(std::string& out) const {
    write_tuning(out, *this);
}
void Scale::serialize(std::string& out) const {
    write_scale(out, *this);
}

}  // namespace velorin
