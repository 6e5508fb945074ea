// The `serialize` of the codecs of the note-level entry types: the bodies the
// track writer puts under each "## name" header.
#include "song/track/format/codecs.hpp"
#include "song/track/serialize/writer.hpp"

namespace velorin {

void SectionCodec<Sound>::serialize(std::string& out, const Sound& sound) {
    write_sound(out, sound);
}
void SectionCodec<Sample>::serialize(std::string& out, const Sample& sample) {
    write_sample(out, sample);
}
void SectionCodec<Layer>::serialize(std::string& out, const Layer& layer) {
    write_layer(out, layer);
}
void SectionCodec<Tuning>::serialize(std::string& out, const Tuning& tuning) {
    write_tuning(out, tuning);
}
void SectionCodec<Scale>::serialize(std::string& out, const Scale& scale) {
    write_scale(out, scale);
}

}  // namespace velorin
