// Scaling, cell rendering and the encodings of the picture for the terminal.
#include "platform/console/picture.h"

#include <sixel/sixel.h>

#include <algorithm>
#include <array>

#include "platform/console/cp437.h"

namespace {

// Indexed by colour: 0 black never shows over anything; the greys of the
// frame and grid lowest; white (labels, title); other colours; the three
// traces in the order they are drawn, green, light red, yellow.
constexpr std::array<uint8_t, 16> RANKS = {0, 3, 4, 3, 3, 3, 3, 1, 1, 3, 3, 3, 5, 3, 6, 2};

std::size_t PixelIndex(const GraphicsPictureView& picture, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x);
}

uint8_t Shown(const GraphicsPictureView& picture, int x, int y) {
    const uint8_t c = (*picture.pixels)[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] & 0x0F;
    return picture.monochrome && c != 0 ? 15 : c;
}

// The source span [first, last) that target index i of n covers in a
// source of `size`; never empty.
void SourceSpan(int i, int n, int size, int& first, int& last) {
    first = static_cast<int>(static_cast<long long>(i) * size / n);
    last = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    if (last <= first) last = first + 1;
}

// The braille dot of column dx (0, 1) and row dy (0 to 3) of a cell.
constexpr std::array<std::array<uint8_t, 4>, 2> BRAILLE_DOTS = {{{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}}};
constexpr char32_t BRAILLE_BLANK = 0x2800;

// Marks the pixels of the texts, which the cell picture writes as text
// instead: `covered` holds a flag for each pixel, row by row.
void MarkTexts(const GraphicsPictureView& picture, std::vector<bool>& covered) {
    covered.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
        // A stroked font's strokes reach a little beyond its box, and its
        // descenders half a capital's height below it.
        const int margin = item.font == GraphicsFont::Triplex ? 1 : 0;
        const int below = item.font == GraphicsFont::Triplex ? (item.bottom - item.top + 2) / 2 : 0;
        const int top = std::max(item.top - margin, 0);
        const int bottom = std::min(item.bottom + margin + below, picture.height - 1);
        const int left = std::max(item.left - margin, 0);
        const int right = std::min(item.right + margin, picture.width - 1);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (Shown(picture, x, y) == colour) covered[PixelIndex(picture, x, y)] = true;
            }
        }
    }
}

// Where a text stands in cells: the row of its box's middle and the columns
// of its box, centred on the box.  Two texts that share a cell row (the
// frequencies and the file line below the plot, in a short window) would
// overwrite each other, so a text that meets an earlier one moves to the
// nearest row where it meets none, below first.
void PlaceText(const GraphicsPictureView& picture, const GraphicsTextItem& item, CellPicture& cells,
               std::vector<bool>& textCells) {
    // Blanks at either end of a text only make room in the picture; in cells
    // they would wipe out what stands there.
    const std::size_t first = item.text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::size_t last = item.text.find_last_not_of(' ');
    const int width = std::max(1, item.right - item.left + 1);
    const int length = static_cast<int>(item.text.size());
    const int row =
        static_cast<int>(static_cast<long long>((item.top + item.bottom) / 2) * cells.rowCount / picture.height);
    const double centreX = item.left + width / 2.0;
    const double columnOfCentre = centreX * cells.columnCount / picture.width;
    int column = static_cast<int>(columnOfCentre - length / 2.0 + 0.5);
    column = std::clamp(column, 0, std::max(0, cells.columnCount - length));
    const int from = column + static_cast<int>(first);
    const int to = std::min(column + static_cast<int>(last), cells.columnCount - 1);
    const auto meets = [&](int r) {
        for (int c = std::max(from, 0); c <= to; ++c) {
            if (textCells[static_cast<std::size_t>(r * cells.columnCount + c)]) return true;
        }
        return false;
    };
    int chosen = -1;
    for (int step = 0; step < cells.rowCount * 2 && chosen < 0; ++step) {
        const int r = row + (step % 2 == 0 ? step / 2 : -(step + 1) / 2);
        if (r >= 0 && r < cells.rowCount && !meets(r)) chosen = r;
    }
    if (chosen < 0) return;
    const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
    for (std::size_t i = first; i <= last; ++i) {
        const int c = column + static_cast<int>(i);
        if (c < 0 || c >= cells.columnCount) continue;
        const unsigned char ch = static_cast<unsigned char>(item.text[i]);
        const std::size_t at = static_cast<std::size_t>(chosen * cells.columnCount + c);
        PictureCell& cell = cells.cells[at];
        cell.ch = Cp437ToUnicode(ch);
        cell.colour = colour;
        textCells[at] = true;
    }
}

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        text.push_back(BASE64[(triple >> 18) & 63]);
        text.push_back(BASE64[(triple >> 12) & 63]);
        text.push_back(i + 1 < bytes.size() ? BASE64[(triple >> 6) & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? BASE64[triple & 63] : '=');
    }
    return text;
}

int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

uint8_t ColourRank(uint8_t colour) { return RANKS[colour & 0x0F]; }

// The colour of braille dot (dotX, dotY) of a dotsWide x dotsHigh grid: the
// highest ranked colour of the pixels it covers, text pixels left out.
uint8_t DotColour(const GraphicsPictureView& picture, const std::vector<bool>& covered, int dotX, int dotsWide,
                  int dotY, int dotsHigh) {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    SourceSpan(dotX, dotsWide, picture.width, x0, x1);
    SourceSpan(dotY, dotsHigh, picture.height, y0, y1);
    uint8_t dot = 0;
    for (int y = y0; y < y1 && y < picture.height; ++y) {
        for (int x = x0; x < x1 && x < picture.width; ++x) {
            if (covered[PixelIndex(picture, x, y)]) continue;
            const uint8_t c = Shown(picture, x, y);
            if (ColourRank(c) > ColourRank(dot)) dot = c;
        }
    }
    return dot;
}

}  // namespace

void ScalePicture(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled) {
    scaled = ScaledPicture{};
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 || maxWidth < 1 || maxHeight < 1) return;
    const int factor = std::min(maxWidth / picture.width, maxHeight / picture.height);
    if (factor >= 1) {
        scaled.width = picture.width * factor;
        scaled.height = picture.height * factor;
    } else {
        // The largest size with the picture's aspect that fits.
        const long long byWidth = static_cast<long long>(maxWidth) * picture.height;
        const long long byHeight = static_cast<long long>(maxHeight) * picture.width;
        if (byWidth <= byHeight) {
            scaled.width = maxWidth;
            scaled.height = static_cast<int>(byWidth / picture.width);
        } else {
            scaled.height = maxHeight;
            scaled.width = static_cast<int>(byHeight / picture.height);
        }
        scaled.width = std::max(scaled.width, 1);
        scaled.height = std::max(scaled.height, 1);
    }
    scaled.pixels.assign(static_cast<std::size_t>(scaled.width) * static_cast<std::size_t>(scaled.height), 0);
    for (int y = 0; y < scaled.height; ++y) {
        int y0 = 0, y1 = 0;
        SourceSpan(y, scaled.height, picture.height, y0, y1);
        for (int x = 0; x < scaled.width; ++x) {
            int x0 = 0, x1 = 0;
            SourceSpan(x, scaled.width, picture.width, x0, x1);
            uint8_t best = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t c = Shown(picture, sx, sy);
                    if (ColourRank(c) > ColourRank(best)) best = c;
                }
            }
            scaled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(scaled.width) +
                          static_cast<std::size_t>(x)] = best;
        }
    }
}

void RenderCells(const GraphicsPictureView& picture, int columnCount, int rowCount, CellPicture& cells) {
    cells.columnCount = 0;
    cells.rowCount = 0;
    cells.cells.clear();
    if (picture.pixels == nullptr || columnCount < 1 || rowCount < 1) return;
    cells.columnCount = columnCount;
    cells.rowCount = rowCount;
    cells.cells.assign(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount), PictureCell{});
    MarkTexts(picture, cells.textPixels);
    const int dotsWide = columnCount * 2;
    const int dotsHigh = rowCount * 4;
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            std::array<std::array<uint8_t, 4>, 2> dots{};  // the colour of each dot
            uint8_t best = 0;
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 4; ++dy) {
                    const uint8_t dot =
                        DotColour(picture, cells.textPixels, column * 2 + dx, dotsWide, row * 4 + dy, dotsHigh);
                    dots[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)] = dot;
                    if (ColourRank(dot) > ColourRank(best)) best = dot;
                }
            }
            if (best == 0) continue;
            uint8_t bits = 0;
            for (int dx = 0; dx < 2; ++dx) {
                for (int dy = 0; dy < 4; ++dy) {
                    if (dots[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)] == best)
                        bits |= BRAILLE_DOTS[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)];
                }
            }
            PictureCell& cell = cells.cells[static_cast<std::size_t>(row * columnCount + column)];
            cell.ch = BRAILLE_BLANK + bits;
            cell.colour = best;
        }
    }
    std::vector<bool> textCells(cells.cells.size(), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        PlaceText(picture, (*picture.texts)[static_cast<std::size_t>(t)], cells, textCells);
    }
}

bool EncodePicturePng(const ScaledPicture& scaled, std::vector<uint8_t>& bytes) {
    // The scaled picture's colours are already those shown.
    std::array<uint8_t, 16> same{};
    for (std::size_t c = 0; c < same.size(); ++c) same[c] = static_cast<uint8_t>(c);
    bool started = false;
    // Fast compression: the picture is sent a few times a second.
    return GraphicsEncodeIndexedPng(scaled.pixels.data(), scaled.width, scaled.height,
                                    static_cast<std::size_t>(scaled.width), same, 1, bytes, started);
}

// The payload goes in pieces of at most 4096 characters, each in a command
// of its own; m=1 says that more follows.
std::string KittyShowImage(const std::vector<uint8_t>& png, int id) {
    const std::string payload = Base64(png);
    constexpr std::size_t PIECE = 4096;
    std::string commands;
    for (std::size_t at = 0; at < payload.size() || at == 0; at += PIECE) {
        const bool more = at + PIECE < payload.size();
        commands += "\x1b_G";
        if (at == 0) commands += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,";
        commands += more ? "m=1;" : "m=0;";
        commands.append(payload, at, PIECE);
        commands += "\x1b\\";
        if (payload.empty()) break;
    }
    return commands;
}

std::string KittyDeleteImage(int id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

void SixelBounds(int rowCount, int pixelWidth, int pixelHeight, int& maxWidth, int& maxHeight) {
    constexpr int SIXEL_MAX_SIZE = 1000;
    constexpr int SIXEL_BAND = 6;
    maxWidth = std::clamp(pixelWidth, 0, SIXEL_MAX_SIZE);
    maxHeight = 0;
    if (rowCount < 2 || pixelHeight < rowCount) return;
    const int cellHeight = pixelHeight / rowCount;
    maxHeight = std::min((rowCount - 1) * cellHeight, SIXEL_MAX_SIZE);
    maxHeight -= maxHeight % SIXEL_BAND;
}

bool EncodeSixel(const ScaledPicture& scaled, std::string& sixel) {
    sixel.clear();
    if (scaled.width < 1 || scaled.height < 1) return false;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    bool ok = SIXEL_SUCCEEDED(sixel_output_new(&output, WriteSixel, &sixel, nullptr)) &&
              SIXEL_SUCCEEDED(sixel_dither_new(&dither, 16, nullptr));
    if (ok) {
        std::array<unsigned char, 16 * 3> palette{};
        for (std::size_t i = 0; i < 16; ++i) {
            palette[i * 3] = static_cast<unsigned char>(GRAPHICS_PALETTE[i] >> 16);
            palette[i * 3 + 1] = static_cast<unsigned char>(GRAPHICS_PALETTE[i] >> 8);
            palette[i * 3 + 2] = static_cast<unsigned char>(GRAPHICS_PALETTE[i]);
        }
        sixel_dither_set_palette(dither, palette.data());
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        std::vector<unsigned char> pixels(scaled.pixels.begin(), scaled.pixels.end());
        ok = SIXEL_SUCCEEDED(sixel_encode(pixels.data(), scaled.width, scaled.height, 0, dither, output));
    }
    if (dither != nullptr) sixel_dither_unref(dither);
    if (output != nullptr) sixel_output_unref(output);
    return ok && !sixel.empty();
}
