// The song list: each visible row shows the song's title, where it came
// from, its best score or note density, and the mode it is played in.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "ui/decorations.hpp"
#include "ui/screens/menu_style.hpp"
#include "ui/screens/practice_panel.hpp"
#include "ui/screens/screen_texts.hpp"
#include "ui/screens/screens.hpp"
#include "ui/screens/songs_title.hpp"

namespace velorin::ui {

namespace {

constexpr float songs_dim = 0.55f;
constexpr float heading_y = 128.0f;
constexpr float playing_as_y = 172.0f;
constexpr float playing_as_size = 16.0f;
constexpr float empty_notice_y = 230.0f;
constexpr float empty_notice_size = 16.0f;

// Within a row, from its left and right ends.
constexpr float title_inset = 44.0f;
constexpr float tag_gap = 12.0f;  // between the title and its source tag
constexpr float tag_size = 12.0f;
// Lowers the small tag slightly against the middle line of the larger title beside it.
constexpr float tag_drop = 1.0f;
constexpr float detail_inset = 150.0f;  // right end of the score or density
constexpr float detail_size = 15.0f;
constexpr float detail_alpha = 0.85f;
// The mode word ends 44 from the row's right end and the detail ends at 150, so the word has 106
// reference pixels before it meets the detail.
constexpr float mode_inset = 44.0f;
constexpr float mode_size = 15.0f;
// The least room kept between the title (with its tag) and the detail.
constexpr float detail_gap = 12.0f;

// Under the list: its scroll position at the right end, and the whole title
// of the highlighted song when its row had to cut it.
constexpr float position_drop = 16.0f;  // below the last row
constexpr float position_size = 14.0f;
constexpr float full_title_drop = 42.0f;
constexpr float full_title_size = 18.0f;
constexpr float full_title_margin = 40.0f;  // from either side of the window

constexpr Color tag_colour{0.71f, 0.60f, 1.0f, 0.9f};
constexpr Color lanes_colour{0.91f, 0.77f, 0.45f, 0.9f};
constexpr Color piano_colour{0.71f, 0.60f, 1.0f, 1.0f};

// An empty result means no tag, and draw_song_row then reserves neither width nor gap for it.
std::string_view source_tag(songs::SongSource source) {
    switch (source) {
        case songs::SongSource::Extra:
            return "Folder";
        case songs::SongSource::Imported:
            return "Imported";
        case songs::SongSource::Assets:
            break;
    }
    return {};
}

// Draws one row; true when its title had to be cut.
bool draw_song_row(Painter& painter, const MenuView& menu, const MenuRow& row,
                   const std::optional<SongLine>& song, float p) {
    const float s = painter.scale();
    const Rect& r = row.rect;
    const bool selected = row.index == menu.cursor;
    draw_row(painter, s, r, selected, p);
    if (!song) return false;

    const Color colour = row_colour(selected);
    const float yc = r.y + r.h / 2;
    const float title_x = r.x + title_inset * s;
    const float detail_x = r.x + r.w - detail_inset * s;

    const std::string detail = song_detail(*song);
    const std::string_view tag = source_tag(song->source);
    const float detail_left =
        detail.empty() ? detail_x : detail_x - painter.text_width(detail_size * s, 0.0f, detail);
    const float tag_room =
        tag.empty() ? 0.0f : tag_gap * s + painter.text_width(tag_size * s, 0.0f, tag);
    const float title_room = std::max(detail_left - detail_gap * s - tag_room - title_x, 0.0f);

    const float title_size = row_label_size * s;
    const CutTitle title = cut_title(painter, title_size, song->title, title_room);
    painter.text({title_x, yc}, title_size, Align::left, colour, title.text);
    if (!tag.empty()) {
        const float title_width = painter.text_width(title_size, 0.0f, title.text);
        painter.text({title_x + title_width + tag_gap * s, yc + tag_drop * s}, tag_size * s,
                     Align::left, tag_colour, tag);
    }
    if (!detail.empty()) {
        painter.text({detail_x, yc}, detail_size * s, Align::right,
                     with_alpha(colour, detail_alpha), detail);
    }
    const bool piano = song->piano;
    painter.text({r.x + r.w - mode_inset * s, yc}, mode_size * s, Align::right,
                 piano ? piano_colour : lanes_colour, piano ? "Piano" : "Lanes");
    return title.cut;
}

// Under the list: "7 / 12" when not every song has a row, and the whole
// title of the highlighted song when its row cut it.
void draw_under_list(Painter& painter, const Frame& frame, const SongsView& view,
                     std::string_view full_title) {
    if (view.menu.rows.empty()) return;
    const float s = frame.scale;
    // Under the list as it is when full, however few songs it holds.
    const Rect& last = view.menu.rows.back().rect;
    const Rect& first = view.menu.rows.front().rect;
    const float bottom = first.y + first.h * static_cast<float>(visible_song_rows);
    if (view.count > view.menu.rows.size()) {
        painter.text({last.x + last.w - mode_inset * s, bottom + position_drop * s},
                     position_size * s, Align::right, menu_colour::subtitle,
                     fmt::format("{} / {}", view.menu.cursor + 1, view.count));
    }
    if (full_title.empty()) return;
    const float room = std::max(frame.width - 2 * full_title_margin * s, 0.0f);
    const CutTitle shown = cut_title(painter, full_title_size * s, full_title, room);
    painter.text({frame.width / 2, bottom + full_title_drop * s}, full_title_size * s,
                 Align::centre, menu_colour::selected, shown.text);
}

}  // namespace

void draw_songs(Painter& painter, const Frame& frame, const CharacterArt& art,
                const SongsView& view) {
    const float s = frame.scale;
    const float cx = frame.width / 2;
    draw_background(painter, frame, art);
    draw_dim(painter, frame, songs_dim);
    draw_heading(painter, frame, heading_y, "SELECT A SONG");
    painter.text({cx, playing_as_y * s}, playing_as_size * s, Align::centre, menu_colour::subtitle,
                 playing_as(view.player));

    const float p = pulse(view.menu);
    const std::optional<SongLine> unlisted;
    std::string_view full_title;
    for (std::size_t i = 0; i < view.menu.rows.size(); ++i) {
        const std::optional<SongLine>& line = i < view.lines.size() ? view.lines[i] : unlisted;
        const MenuRow& row = view.menu.rows[i];
        if (draw_song_row(painter, view.menu, row, line, p) && row.index == view.menu.cursor)
            full_title = line->title;
    }
    draw_under_list(painter, frame, view, full_title);
    if (view.no_songs) {
        painter.text({cx, empty_notice_y * s}, empty_notice_size * s, Align::centre,
                     menu_colour::note, "No songs found");
    }
    if (view.practice) {
        draw_dim(painter, frame, songs_dim);
        draw_practice_panel(painter, frame, view.menu, *view.practice);
        draw_hint(painter, frame, "Up/Down Select    Left/Right Change    Enter Start    Esc Back");
        return;
    }
    draw_hint(painter, frame,
              "Up/Down Select    Left/Right Mode    Enter Play    TAB PRACTICE    Esc Back");
}

}  // namespace velorin::ui
