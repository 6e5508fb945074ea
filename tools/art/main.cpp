// velorin-art OUT_DIR: draws every bundled character's hall and portrait into
// OUT_DIR/<id>/hall.png and portrait.png, and writes its character.cfg and the
// layout.cfg that puts the track on the drawn stage floor.
#include <cairo.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene.hpp"

namespace {

// Sizes in pixels. main passes the same constants to picture and to the draw calls, so a surface
// and the drawing on it stay the same size.
constexpr int hall_width = 1920;
constexpr int hall_height = 1080;
constexpr int portrait_size = 512;

bool write_png(cairo_surface_t* surface, const std::filesystem::path& path) {
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        fmt::print(stderr, "Failed to write {}: {}\n", path.string(),
                   cairo_status_to_string(status));
        return false;
    }
    return true;
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes the buffered text before the stream is tested, so one check catches a failed
    // open, write or flush.
    file.close();
    if (!file) {
        fmt::print(stderr, "Failed to write {}\n", path.string());
        return false;
    }
    return true;
}

template <typename Draw>
bool picture(int w, int h, const std::filesystem::path& path, Draw draw) {
    // A failed creation gives a surface in an error state, not null. Drawing on it does nothing,
    // and the error comes out as the status in write_png. RGB24 has no alpha, so translucent paint
    // blends into what is already there.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    // The context holds a reference to the surface, so it goes first. The surface must outlive the
    // write and is released whether or not that succeeded.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool ok = write_png(surface, path);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Returns 2 for wrong usage, 1 at the first failure and 0 when every scene is written. Folders
// finished before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        fmt::print(stderr, "usage: velorin-art OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    int count = 0;
    const art::Scene* all = art::scenes(count);
    for (int i = 0; i < count; ++i) {
        const art::Scene& scene = all[i];
        const std::filesystem::path folder = out / scene.id;
        std::error_code ec;
        // An existing folder is no error here, so the tool can run again over its own output. That
        // is why ec is tested and not the returned bool.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            fmt::print(stderr, "Failed to create {}: {}\n", folder.string(), ec.message());
            return 1;
        }
        const bool ok =
            picture(hall_width, hall_height, folder / "hall.png",
                    [&](cairo_t* cr) { art::draw_hall(cr, scene, hall_width, hall_height); }) &&
            picture(portrait_size, portrait_size, folder / "portrait.png",
                    [&](cairo_t* cr) { art::draw_portrait(cr, scene, portrait_size); });
        if (!ok) return 1;
        if (!write_text(folder / "layout.cfg", art::layout_text(scene)) ||
            !write_text(folder / "character.cfg", art::character_text(scene)))
            return 1;
        // Reached once all four files of the scene are written, so each printed folder is
        // complete.
        fmt::print("{}\n", folder.string());
    }
    return 0;
}
