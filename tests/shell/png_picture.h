// A PNG written by qz --plot, or made by the plot's W, read back through
// libpng as the colour indexes of the 16-colour palette, for the tests that
// look at its pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

// A PNG as colour indexes of the 16-colour palette, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool egaPalette = false;
    uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int Count(uint8_t colour) const {
        int n = 0;
        for (uint8_t p : pixels) n += p == colour;
        return n;
    }
};

// The rest of the read, after the header is read from a file or memory.
inline bool FinishReadingPng(png_image& image, Picture& picture) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    std::vector<png_byte> indexes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, indexes.data(), 0, colours.data()) == 0) return false;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // Map each entry of the file's palette to the EGA colour it shows.
    std::vector<int> ega(image.colormap_entries, -1);
    for (std::size_t i = 0; i < image.colormap_entries; ++i) {
        const uint32_t rgb =
            (uint32_t{colours[3 * i]} << 16) | (uint32_t{colours[3 * i + 1]} << 8) | colours[3 * i + 2];
        for (std::size_t c = 0; c < GRAPHICS_PALETTE.size(); ++c) {
            if (GRAPHICS_PALETTE[c] == rgb) ega[i] = static_cast<int>(c);
        }
    }
    picture.egaPalette = true;
    for (png_byte index : indexes) {
        if (ega[index] < 0) picture.egaPalette = false;
        picture.pixels.push_back(static_cast<uint8_t>(ega[index] < 0 ? 0 : ega[index]));
    }
    return true;
}

inline bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    return FinishReadingPng(image, picture);
}

// A PNG held in memory, as the plot's W makes it before it is written.
inline bool ReadPngBytes(const std::vector<uint8_t>& bytes, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return false;
    return FinishReadingPng(image, picture);
}
