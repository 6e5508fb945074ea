/*
 * Turns a layer into one flat list of placed notes. flatten_layer starts at the top layer;
 * flatten_into appends the layer's own and motif notes through push_placed_notes, swings and
 * humanizes that stretch of the list, then recurses into subtracks. One output vector and one
 * FlattenState run through the whole recursion, so the note limit and the cycle check cover the
 * complete expansion. Chords are opened last, over the finished list. The first failure ends the
 * walk and the partial list is dropped.
 */
#include "audio/render/flatten.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace velorin {

const Tuning& default_tuning() {
  static const Tuning standard = Tuning::standard();
  return standard;
}

namespace {

PlayerError too_many_notes(std::string_view layer) {
  return PlayerError::make(PlayerError::Kind::document, {},
                           fmt::format("layer '{}' places more than {} notes", layer, max_placed_notes));
}

// No name gives a null pointer as success, which lets the caller fall back to another tuning; a
// name the bank doesn't know is an error.
std::expected<const Tuning*, PlayerError> tuning_named(const DocumentBank& bank,
                                                       const std::optional<std::string>& name) {
  if (!name) return nullptr;
  if (const Tuning* tuning = bank.find_tuning(*name)) return tuning;
  return std::unexpected(PlayerError::make(PlayerError::Kind::tuning, *name));
}

std::expected<const Scale*, PlayerError> scale_named(const DocumentBank& bank,
                                                     const std::optional<std::string>& name) {
  if (!name) return nullptr;
  if (const Scale* scale = bank.find_scale(*name)) return scale;
  return std::unexpected(PlayerError::make(PlayerError::Kind::scale, *name));
}

bool kept_by_trim(const PlacementTrim* trim, std::size_t index) {
  // From 2 with count 3 keeps indices 2, 3 and 4. Comparing first keeps the unsigned subtraction
  // from wrapping, and subtracting avoids an overflow of from + count.
  return trim == nullptr || (index >= trim->from && index - trim->from < trim->count);
}

const NoteOverride* override_for(std::span<const NoteOverride> overrides, std::size_t index) {
  for (const NoteOverride& change : overrides) {
    if (change.index == index) return &change;
  }
  return nullptr;
}

// A pitch rounded to a whole step and moved to the nearest slot of the scale;
// pitches that are not finite numbers stay as they are.
float snapped(float pitch, const Scale& scale, std::int32_t period) {
  if (!std::isfinite(pitch)) return pitch;
  // Casting a float outside the int32 range is undefined, so the pitch is held to half that range.
  constexpr float lowest = static_cast<float>(std::numeric_limits<std::int32_t>::min() / 2);
  constexpr float highest = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
  const float whole = std::clamp(std::round(pitch), lowest, highest);
  return static_cast<float>(scale.snap(static_cast<std::int32_t>(whole), period));
}

void snap_note(Note& note, const Scale& scale, const Tuning& tuning) {
  const auto period = static_cast<std::int32_t>(std::max<std::size_t>(tuning.step_count(), 1));
  std::vector<WavePoint> curve = note.pitch_curve();
  const float old_pitch = note.pitch;
  note.pitch = snapped(old_pitch, scale, period);
  if (curve.empty()) return;
  // Curve points are offsets from the note's pitch, so a point is snapped as an absolute pitch and
  // stored relative to the new one: if 4.4 snaps to 5 and 7.2 to 7, an offset of 2.8 becomes 2.
  for (WavePoint& point : curve) point.y = snapped(old_pitch + point.y, scale, period) - note.pitch;
  note.set_pitch_curve(curve);
}

// Swing and humanize of one layer touch the notes of that layer's own level
// (its notes and motif notes), in the layer's own beats.
void groove_level(const Layer& layer, std::span<PlacedNote> notes) {
  const bool swing = layer.swing && layer.swing->grid > 0.0f && std::isfinite(layer.swing->grid);
  if (!swing && !layer.humanize) return;
  for (PlacedNote& placed : notes) {
    Note& note = placed.note;
    // Starts already include the placement, so the swing grid counts from beat 0 of the top layer.
    // The unswung start is kept because it seeds the humanize offsets.
    const float start_before_swing = note.start;
    if (swing) apply_swing(note, *layer.swing);
    if (layer.humanize) apply_humanize(note, *layer.humanize, start_before_swing);
  }
}

// A note with chord offsets becomes one note per offset.
std::expected<std::vector<PlacedNote>, PlayerError> expand_chords(std::vector<PlacedNote> notes,
                                                                  std::string_view layer) {
  const bool any = std::any_of(notes.begin(), notes.end(),
                               [](const PlacedNote& p) { return !p.note.chord.empty(); });
  if (!any) return notes;
  std::vector<PlacedNote> out;
  out.reserve(notes.size());
  for (PlacedNote& placed : notes) {
    if (placed.note.chord.empty()) {
      if (out.size() >= max_placed_notes) return std::unexpected(too_many_notes(layer));
      out.push_back(std::move(placed));
      continue;
    }
    // The offsets leave the note before it is copied, so the copies carry no chord. Pitch 10 with
    // offsets 0, 4 and 7 gives 10, 14 and 17; the bare pitch sounds only if an offset is 0.
    const std::vector<float> chord = std::move(placed.note.chord);
    placed.note.chord.clear();
    for (const float offset : chord) {
      if (out.size() >= max_placed_notes) return std::unexpected(too_many_notes(layer));
      out.push_back(placed);
      out.back().note.pitch += offset;
    }
  }
  return out;
}

}  // namespace

std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 0x811c9dc5u;
  for (const char c : text) {
    // The cast keeps bytes above 127 from being sign-extended into the upper hash bits where char
    // is signed.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::uint32_t note_key(std::string_view sound, float pitch, float start) {
  // Swapping the pitch's halves keeps equal pitch and start bits from cancelling: 2.0 is
  // 0x40000000, so pitch 2 and start 2 contribute 0x40004000 instead of 0.
  return fnv1a(sound) ^ rotate16(std::bit_cast<std::uint32_t>(pitch)) ^ std::bit_cast<std::uint32_t>(start);
}

float swing_beat(float beat, const Swing& swing) {
  const float g = swing.grid;
  const float a = swing.amount;
  if (!(g > 0.0f) || !std::isfinite(g) || !std::isfinite(beat)) return beat;
  // With grid 0.5 and amount 0.2, beat 1.75 gives r = 0.75 and moved = 0.6 + 0.25 * 0.8 = 0.8, so
  // the result is 1.8. The fmod of a negative beat is negative and needs the shift by one pair
  // below.
  float r = std::fmod(beat, 2.0f * g);
  if (r < 0.0f) r += 2.0f * g;
  const float moved = r < g ? r * (1.0f + a) : g * (1.0f + a) + (r - g) * (1.0f - a);
  return beat - r + moved;
}

void apply_swing(Note& note, const Swing& swing) {
  const float start = swing_beat(note.start, swing);
  // Must be computed before note.start is overwritten. With grid 0.5 and amount 0.2, a half-beat
  // note at 0 grows to 0.6 beats, and one at 0.5 shrinks to 0.4.
  const float end = swing_beat(note.start + note.duration(), swing);
  note.start = start;
  note.set_duration(std::max(end - start, 0.0f));
}

void apply_humanize(Note& note, const Humanize& humanize, float start_before_swing) {
  // The key uses the transposed and snapped pitch with the absolute start, so repeats of a motif
  // note at different beats get different keys.
  const HumanizeOffsets offsets = humanize.offsets(note_key(note.sound, note.pitch, start_before_swing));
  note.start = std::max(note.start + offsets.time, 0.0f);
  note.volume *= offsets.volume;
}

std::expected<void, PlayerError> push_placed_notes(std::span<const Note> notes, const Placement& placement,
                                                   FlattenState& state, std::vector<PlacedNote>& out) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!kept_by_trim(placement.trim, i)) continue;
    const NoteOverride* change = override_for(placement.overrides, i);
    if (change && change->skip) continue;
    if (out.size() >= max_placed_notes || ++state.work > max_expansion_work) {
      return std::unexpected(too_many_notes(state.path.empty() ? std::string_view() : state.path.front()->name));
    }
    PlacedNote placed{notes[i], placement.tuning, placement.base_frequency};
    Note& note = placed.note;
    // The override works on the note's own values, before the placement moves them. Snapping comes
    // after the transposition so that the final pitch lands on the scale; it needs a non-null
    // tuning, which flatten_into has resolved by then.
    if (change) note.apply_override(*change);
    note.start += placement.start;
    note.pitch += placement.transpose;
    if (!placement.sound.empty()) note.sound = std::string(placement.sound);
    if (placement.snap) snap_note(note, *placement.snap, *placed.tuning);
    out.push_back(std::move(placed));
  }
  return {};
}

std::expected<void, PlayerError> flatten_into(const DocumentBank& bank, const Layer& layer,
                                              const Placement& placement, FlattenState& state,
                                              std::vector<PlacedNote>& out) {
  std::vector<const Layer*>& path = state.path;
  // The placement's tuning wins over the layer's own.
  const Tuning* tuning = placement.tuning;
  if (!tuning) {
    auto own = tuning_named(bank, layer.tuning);
    if (!own) return std::unexpected(std::move(own.error()));
    tuning = *own ? *own : &default_tuning();
  }

  const std::size_t level_start = out.size();
  // The placement's trim and overrides apply to layer.notes alone; motifs and subtracks bring
  // their own.
  Placement own_notes = placement;
  own_notes.tuning = tuning;
  own_notes.base_frequency = layer.root;
  own_notes.sound = {};
  if (auto pushed = push_placed_notes(layer.notes, own_notes, state, out); !pushed) return pushed;

  for (const MotifInstance& instance : layer.motifs) {
    const Motif* motif = bank.find_motif(instance.motif);
    if (!motif) return std::unexpected(PlayerError::make(PlayerError::Kind::motif, instance.motif));
    auto placed_tuning = tuning_named(bank, instance.tuning);
    if (!placed_tuning) return std::unexpected(std::move(placed_tuning.error()));
    auto snap = scale_named(bank, instance.snap);
    if (!snap) return std::unexpected(std::move(snap.error()));
    const Placement inner{placement.start + instance.start,
                          placement.transpose + instance.transpose,
                          instance.sound,
                          *placed_tuning ? *placed_tuning : tuning,
                          layer.root,
                          *snap ? *snap : placement.snap,
                          instance.overrides,
                          instance.trim ? &*instance.trim : nullptr};
    if (auto pushed = push_placed_notes(motif->notes, inner, state, out); !pushed) return pushed;
  }
  // Runs before the subtracks are appended, so this layer's groove doesn't move their notes; they
  // get their own layer's groove in the recursive call.
  groove_level(layer, std::span(out).subspan(level_start));

  for (const SubtrackInstance& instance : layer.subtracks) {
    const Layer* inner_layer = bank.find_layer(instance.layer);
    // The path holds just the layers still open, so a layer may be placed twice side by side,
    // while A inside B inside A is a cycle.
    if (inner_layer && std::find(path.begin(), path.end(), inner_layer) != path.end()) {
      return std::unexpected(PlayerError::make(PlayerError::Kind::cycle, instance.layer));
    }
    if (!inner_layer) return std::unexpected(PlayerError::make(PlayerError::Kind::layer, instance.layer));
    if (path.size() >= max_subtrack_depth) {
      return std::unexpected(PlayerError::make(
          PlayerError::Kind::document, {},
          fmt::format("subtracks of layer '{}' nest deeper than {} layers", path.front()->name,
                      max_subtrack_depth)));
    }
    auto placed_tuning = tuning_named(bank, instance.tuning);
    if (!placed_tuning) return std::unexpected(std::move(placed_tuning.error()));
    auto snap = scale_named(bank, instance.snap);
    if (!snap) return std::unexpected(std::move(snap.error()));
    // A tuning named by this placement or one around it reaches the inner
    // layer's notes; otherwise the inner layer uses its own.
    const Placement inner{placement.start + instance.start,
                          placement.transpose + instance.transpose,
                          {},
                          *placed_tuning ? *placed_tuning : placement.tuning,
                          inner_layer->root,
                          *snap ? *snap : placement.snap,
                          instance.overrides,
                          instance.trim ? &*instance.trim : nullptr};
    path.push_back(inner_layer);
    auto expanded = flatten_into(bank, *inner_layer, inner, state, out);
    // Popped before the result is checked, so the path matches this level again on failure too.
    path.pop_back();
    if (!expanded) return expanded;
  }
  return {};
}

std::expected<std::vector<PlacedNote>, PlayerError> flatten_layer(const DocumentBank& bank,
                                                                  const Layer& layer) {
  std::vector<PlacedNote> out;
  FlattenState state;
  // The top layer goes in first, so that a subtrack leading back to it counts as a cycle.
  state.path.push_back(&layer);
  if (auto expanded = flatten_into(bank, layer, Placement{}, state, out); !expanded) {
    return std::unexpected(std::move(expanded.error()));
  }
  // Chords open after swing and humanize, so the notes of a chord share one start, length and
  // volume, and their offsets are added to an already snapped pitch.
  return expand_chords(std::move(out), layer.name);
}

}  // namespace velorin
