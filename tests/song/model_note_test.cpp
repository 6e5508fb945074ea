/*
 * Checks how a note stores its pitch movement and how edits change it. A curve is given as points
 * over 0 to 1 of the note, but the note keeps it as segments measured in beats plus a final
 * stretch held in its own length, change and curve. Converting either way must keep the total
 * duration, which is why duration() and length are checked separately. Overrides go through the
 * same conversion.
 */
#include <gtest/gtest.h>

#include "song/model/note.hpp"

namespace velorin {
namespace {

Note note_of(float length) {
    Note note;
    note.sound = "piano";
    note.length = length;
    return note;
}

TEST(NotePitchCurve, TwoPointBendIsOneFinalSegment) {
    Note note = note_of(2.0f);
    // The first point's curve shapes the span and becomes the final curve; the last point has no
    // span after it, so its curve goes unused.
    const std::vector<WavePoint> points{{0, 0, kEaseOut}, {1, 2, kLinear}};
    note.set_pitch_curve(points);
    EXPECT_TRUE(note.segments.empty());
    EXPECT_FLOAT_EQ(note.length, 2.0f);
    EXPECT_FLOAT_EQ(note.final_change, 2.0f);
    EXPECT_EQ(note.final_curve, kEaseOut);
    EXPECT_FLOAT_EQ(note.duration(), 2.0f);
}

TEST(NotePitchCurve, JumpLeadAndTailSegments) {
    Note note = note_of(4.0f);
    // On a note of 4 beats, 0.25 of the width is one beat. The first point is already at 1, so the
    // note jumps there at once and holds it.
    const std::vector<WavePoint> points{{0.25f, 1, kLinear}, {0.5f, 3, kEaseIn}, {0.75f, 2, kEase}};
    note.set_pitch_curve(points);
    // jump +1, flat 1 beat, +2 over 1 beat (linear), -1 over 1 beat (ease-in), flat tail 1 beat.
    const std::vector<NoteSegment> expected{
        {1.0f, 0.0f, kLinear}, {0.0f, 1.0f, kEase}, {2.0f, 1.0f, kLinear}, {-1.0f, 1.0f, kEaseIn}};
    EXPECT_EQ(note.segments, expected);
    EXPECT_FLOAT_EQ(note.length, 1.0f);
    EXPECT_FLOAT_EQ(note.final_change, 0.0f);
    EXPECT_FLOAT_EQ(note.duration(), 4.0f);

    // Rebuilding keeps the total length and can return to a flat note.
    note.set_pitch_curve({});
    EXPECT_TRUE(note.segments.empty());
    EXPECT_FLOAT_EQ(note.length, 4.0f);
    EXPECT_FLOAT_EQ(note.final_change, 0.0f);
    EXPECT_EQ(note.final_curve, kEase);
}

TEST(NotePitchCurve, PitchCurveRoundTripsTheTrajectory) {
    Note note = note_of(4.0f);
    const std::vector<WavePoint> points{{0, 0, kEaseIn}, {0.5f, 3, kLinear}, {1, -1, kLinear}};
    note.set_pitch_curve(points);
    EXPECT_EQ(note.pitch_curve(), points);
    Note copy = note_of(4.0f);
    // Feeding the read-back curve into a fresh note must give the same segments, not just a
    // similar shape.
    copy.set_pitch_curve(note.pitch_curve());
    EXPECT_EQ(copy, note);
    EXPECT_TRUE(note_of(1.0f).pitch_curve().empty());
}

TEST(NoteRamps, ShorthandsAndTheirNeutralValues) {
    EXPECT_TRUE(ramp_curve(0.0f).empty());
    EXPECT_EQ(ramp_curve(2.0f, kEaseOut),
              (std::vector<WavePoint>{{0, 0, kEaseOut}, {1, 2, kLinear}}));
    EXPECT_TRUE(volume_ramp(1.0f).empty());
    EXPECT_EQ(volume_ramp(0.5f), (std::vector<WavePoint>{{0, 1, kEase}, {1, 0.5f, kLinear}}));
}

TEST(NoteOverrideApply, SetsOnlyGivenFields) {
    Note note = note_of(2.0f);
    note.pitch = 4.0f;
    note.start = 1.0f;
    NoteOverride change;
    change.pitch = 7.0f;
    // A glide lands in final_change.
    change.glide = 2.0f;
    change.text = "la";
    note.apply_override(change);
    EXPECT_FLOAT_EQ(note.pitch, 7.0f);
    EXPECT_FLOAT_EQ(note.start, 1.0f);
    EXPECT_FLOAT_EQ(note.final_change, 2.0f);
    EXPECT_EQ(note.text, "la");
    EXPECT_FLOAT_EQ(note.volume, 1.0f);

    // Only the duration is given, so the glide of 2 from the previous override has to survive.
    NoteOverride longer;
    longer.duration = 4.0f;
    note.apply_override(longer);
    EXPECT_FLOAT_EQ(note.duration(), 4.0f);
    EXPECT_FLOAT_EQ(note.final_change, 2.0f);

    NoteOverride curve;
    // The curve replaces the earlier glide. It ends at 0.5 of 4 beats, giving one segment of 2
    // beats and a tail of 2.
    curve.pitch_curve = std::vector<WavePoint>{{0, 0, kLinear}, {0.5f, 1, kLinear}};
    note.apply_override(curve);
    ASSERT_EQ(note.segments.size(), 1u);
    EXPECT_FLOAT_EQ(note.segments[0].length, 2.0f);
    EXPECT_FLOAT_EQ(note.length, 2.0f);
}

TEST(NoteOverrideApply, DurationScalesSegments) {
    Note note = note_of(2.0f);
    const std::vector<WavePoint> points{{0, 0, kLinear}, {0.5f, 1, kLinear}};
    note.set_pitch_curve(points);
    // Halving the duration halves the segment and the tail alike, from 1 beat to 0.5 each.
    note.set_duration(1.0f);
    ASSERT_EQ(note.segments.size(), 1u);
    EXPECT_FLOAT_EQ(note.segments[0].length, 0.5f);
    EXPECT_FLOAT_EQ(note.duration(), 1.0f);
}

TEST(PlacementOverrides, FindByIndex) {
    MotifInstance motif;
    NoteOverride a;
    // The entry sits first in the list but has index 3, so the lookup must go by the index field
    // and not by position. An index without an entry gives null.
    a.index = 3;
    a.skip = true;
    motif.overrides.push_back(a);
    ASSERT_NE(motif.override_for(3), nullptr);
    EXPECT_TRUE(motif.override_for(3)->skip);
    EXPECT_EQ(motif.override_for(2), nullptr);
}

}  // namespace
}  // namespace velorin
