// The picture as a PNG: an indexed image of 4 bits a pixel with the 16
// colours as its palette, so the file holds exactly the colours drawn (a
// monochrome adapter's colours as it shows them), encoded into memory: its
// caller writes the file, once there is something complete to write.
#include <png.h>

#include <array>
#include <csetjmp>
#include <vector>

#include "platform/graphics/graphics.h"

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The 16 colours as the PNG's palette.
constexpr std::array<png_color, 16> PNG_PALETTE = [] {
    std::array<png_color, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].red = static_cast<png_byte>(GRAPHICS_PALETTE[i] >> 16);
        colours[i].green = static_cast<png_byte>(GRAPHICS_PALETTE[i] >> 8);
        colours[i].blue = static_cast<png_byte>(GRAPHICS_PALETTE[i]);
    }
    return colours;
}();

// Apart from the function that set the jump point, so that nothing it
// changes can be lost when libpng jumps back on an error.
void WriteRows(png_structp png, const uint8_t* pixels, int width, int height, std::size_t stride,
               const std::array<uint8_t, 16>& shown, std::vector<png_byte>& row) {
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        const uint8_t* source = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t colour = shown[source[x] & 0x0F];
            row[static_cast<std::size_t>(x / 2)] |= static_cast<png_byte>((x % 2 == 0) ? colour << 4 : colour);
        }
        png_write_row(png, row.data());
    }
}

}  // namespace

namespace {

// libpng reports an error by jumping back to setjmp, past any destructor, so
// the function that sets the jump point constructs nothing: the row buffer
// comes from its caller.
PngOutcome EncodeRows(const uint8_t* pixels, int width, int height, std::size_t stride,
                      const std::array<uint8_t, 16>& shown, int compressionLevel, std::vector<uint8_t>& bytes,
                      std::vector<png_byte>& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return PngOutcome::CouldNotStart;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return PngOutcome::EncoderFailed;
    }
    png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
    if (compressionLevel >= 0) png_set_compression_level(png, compressionLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, PNG_PALETTE.data(), static_cast<int>(PNG_PALETTE.size()));
    png_write_info(png, info);
    WriteRows(png, pixels, width, height, stride, shown, row);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return PngOutcome::Encoded;
}

}  // namespace

const char* PngOutcomeText(PngOutcome outcome) {
    switch (outcome) {
        case PngOutcome::Encoded: return "";
        case PngOutcome::NothingDrawn: return "nothing is drawn";
        case PngOutcome::CouldNotStart: return "the PNG encoder could not start";
        case PngOutcome::EncoderFailed: return "the PNG encoder failed";
    }
    return "";
}

PngOutcome GraphicsEncodeIndexedPng(const uint8_t* pixels, int width, int height, std::size_t stride,
                                    const std::array<uint8_t, 16>& shown, int compressionLevel,
                                    std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (width < 1 || height < 1) return PngOutcome::CouldNotStart;
    std::vector<png_byte> row(static_cast<std::size_t>(width + 1) / 2);
    return EncodeRows(pixels, width, height, stride, shown, compressionLevel, bytes, row);
}

PngOutcome GraphicsEncodePng(const Graphics& graphics, std::vector<uint8_t>& png) {
    const GraphicsPictureView picture = GraphicsPicture(graphics);
    if (picture.pixels == nullptr) return PngOutcome::NothingDrawn;
    std::array<uint8_t, 16> shown{};
    for (std::size_t c = 0; c < shown.size(); ++c) shown[c] = GraphicsShownColour(graphics, static_cast<uint8_t>(c));
    return GraphicsEncodeIndexedPng((*picture.pixels)[0].data(), picture.width, picture.height, GRAPHICS_MAX_WIDTH,
                                    shown, -1, png);
}
