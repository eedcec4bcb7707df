// The picture as a PNG: an indexed image of 4 bits a pixel with the 16
// colours as its palette, so the file holds exactly the colours drawn (a
// monochrome adapter's colours as it shows them).  It is encoded into a
// buffer of fixed size first, so that a file is only opened once there is
// something complete to write.
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "platform/graphics/graphics.h"

namespace {

// A 720 x 480 picture of 4 bits a pixel is 173 KB before compression, and
// zlib never grows data by more than a few bytes a block.
constexpr std::size_t PNG_CAPACITY = 512 * 1024;

struct PngBuffer {
    std::array<uint8_t, PNG_CAPACITY> bytes{};
    std::size_t length = 0;
    bool overflow = false;
};

// Too large for the stack; the PNG lives until the next encoding.
PngBuffer& Buffer() {
    static PngBuffer buffer;
    return buffer;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* buffer = static_cast<PngBuffer*>(png_get_io_ptr(png));
    if (buffer->length + length > buffer->bytes.size()) {
        buffer->overflow = true;
        png_error(png, "picture too large");
    }
    std::memcpy(buffer->bytes.data() + buffer->length, data, length);
    buffer->length += length;
}

void FlushNothing(png_structp) {}

}  // namespace

bool GraphicsEncodePng(const uint8_t*& bytes, std::size_t& length, std::string& error) {
    const GraphicsPictureView picture = GraphicsPicture();
    if (picture.pixels == nullptr) {
        error = "nothing is drawn";
        return false;
    }
    Buffer().length = 0;
    Buffer().overflow = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        error = "the PNG encoder could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the PNG encoder failed";
        return false;
    }
    png_set_write_fn(png, &Buffer(), AppendBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = static_cast<png_byte>(GRAPHICS_PALETTE[i] >> 16);
        palette[i].green = static_cast<png_byte>(GRAPHICS_PALETTE[i] >> 8);
        palette[i].blue = static_cast<png_byte>(GRAPHICS_PALETTE[i]);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    std::array<png_byte, GRAPHICS_MAX_WIDTH / 2 + 1> row{};
    for (int16_t y = 0; y < picture.height; ++y) {
        row.fill(0);
        for (int16_t x = 0; x < picture.width; ++x) {
            const uint8_t colour =
                GraphicsShownColour((*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            row[static_cast<std::size_t>(x / 2)] |= static_cast<png_byte>((x % 2 == 0) ? colour << 4 : colour);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bytes = Buffer().bytes.data();
    length = Buffer().length;
    return true;
}

bool GraphicsWritePng(const std::string& path, std::string& error) {
    const uint8_t* bytes = nullptr;
    std::size_t length = 0;
    if (!GraphicsEncodePng(bytes, length, error)) return false;
    // A link that points nowhere would create a file somewhere else than
    // the name says.
    struct stat link {};
    struct stat target {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && stat(path.c_str(), &target) != 0) {
        error = path + ": a link to a file that does not exist";
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t written = write(fd, bytes + done, length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = path + ": " + std::strerror(written < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    if (close(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
