#pragma once
// The track writer: the body of one entry of each typed section of a track
// document, written below its "## name" header. The reader reads the text
// back into the same model. Directives at the value the reader gives when
// they are absent are not written; every line ends with a line feed.
#include <string>
#include <vector>

#include "song/model/layer.hpp"
#include "song/model/sample.hpp"
#include "song/model/sound.hpp"
#include "song/model/tuning.hpp"

namespace velorin {

void write_sound(std::string& out, const Sound& sound);
void write_sample(std::string& out, const Sample& sample);
void write_layer(std::string& out, const Layer& layer);
void write_tuning(std::string& out, const Tuning& tuning);
void write_scale(std::string& out, const Scale& scale);
// Motif notes: the note lines of a layer without the sound.
void write_motif_notes(std::string& out, const std::vector<Note>& notes);

}  // namespace velorin
