// The picture scaled to the terminal's window and encoded for it: as a PNG
// sent by the kitty graphics protocol, or as a sixel image (libsixel); and
// where the image stands in the window.
#include "platform/console/picture.h"

#include <sixel/sixel.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/console/picture_pixels.h"
#include "platform/graphics/bitmap_font.h"

namespace {

// The source span [first, last) that target index i of n covers in a
// source of `size`; never empty.
void SourceSpan(int i, int n, int size, int& first, int& last) {
    // The product is taken in 64 bits so that a large size cannot overflow it. Because the end of
    // span i is the start of span i + 1, a reduction covers the source without gaps: 640 reduced
    // to 400 gives [0, 1), [1, 3), [3, 4) and so on.
    first = static_cast<int>(static_cast<long long>(i) * size / n);
    last = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    // When enlarging, both divisions can give the same number. 320 to 640 at i = 0 gives 0 and 0,
    // and without the extra pixel the target would cover nothing and stay black.
    if (last <= first) last = first + 1;
}

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Every started group of three bytes takes four characters, so 4 bytes reserve (4 + 2) / 3 * 4
    // = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t a = bytes[i];
        // Bytes missing from the last group count as zero, and '=' stands for the characters that
        // carry none of the data. A single byte 0xFF becomes "/w==".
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

// The output callback for libsixel. priv is the string handed to sixel_output_new, and each call
// appends, so the caller must empty the string before encoding.
int WriteSixel(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
    return size;
}

// The picture reduced or enlarged to width x height, each pixel the
// highest-ranked colour of those it covers, leaving out the pixels `skip`
// marks (when given).
void ScaleInto(const GraphicsPictureView& picture, const std::vector<bool>* skip, int width, int height,
               ScaledPicture& scaled) {
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        int y0 = 0, y1 = 0;
        SourceSpan(y, height, picture.height, y0, y1);
        for (int x = 0; x < width; ++x) {
            int x0 = 0, x1 = 0;
            SourceSpan(x, width, picture.width, x0, x1);
            // Starting from 0 means a target pixel whose sources are all skipped comes out as
            // colour 0.
            uint8_t best = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    if (skip != nullptr && (*skip)[PixelIndex(picture, sx, sy)]) continue;
                    const uint8_t c = Shown(picture, sx, sy);
                    // Taking the highest rank instead of a mean keeps thin lines visible in a
                    // reduction and yields only colours the picture has. Among equal ranks the
                    // first one found stays.
                    if (ColourRank(c) > ColourRank(best)) best = c;
                }
            }
            scaled.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                best;
        }
    }
}

// The size a picture scales to within maxWidth x maxHeight; false when that
// is a reduction.
bool ScaledSize(const GraphicsPictureView& picture, int maxWidth, int maxHeight, int& width, int& height) {
    // Enlargement goes by whole factors only, so that every source pixel becomes a square block of
    // the same size. 640 x 350 within 1400 x 1000 gives factor 2, hence 1280 x 700. The factor is
    // 0 as soon as one side does not fit. Drawable must have passed first, since both divisors are
    // the picture's own sides.
    const int factor = std::min(maxWidth / picture.width, maxHeight / picture.height);
    if (factor >= 1) {
        width = picture.width * factor;
        height = picture.height * factor;
        return true;
    }
    // The largest size with the picture's aspect that fits.
    const long long byWidth = static_cast<long long>(maxWidth) * picture.height;
    const long long byHeight = static_cast<long long>(maxHeight) * picture.width;
    // This compares the two aspect ratios by cross-multiplication, without fractions. For 640 x
    // 480 within 600 x 400 the products are 288000 and 256000, so the height is the tighter limit
    // and the result is 533 x 400.
    if (byWidth <= byHeight) {
        width = maxWidth;
        height = static_cast<int>(byWidth / picture.width);
    } else {
        height = maxHeight;
        width = static_cast<int>(byHeight / picture.height);
    }
    // A very flat or narrow picture can round to 0 on its short side: 2000 x 10 within 100 x 50
    // gives a height of 100 * 10 / 2000 = 0, raised to 1 here.
    width = std::max(width, 1);
    height = std::max(height, 1);
    return false;
}

bool Drawable(const GraphicsPictureView& picture, int maxWidth, int maxHeight) {
    return picture.pixels != nullptr && picture.width > 0 && picture.height > 0 && maxWidth >= 1 && maxHeight >= 1;
}

// The pixels of the texts in the 8 x 8 font, which a reduction leaves out.
void MarkLabels(const GraphicsPictureView& picture, std::vector<bool>& covered) {
    covered.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), false);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        // Texts in other fonts are not marked; they stay part of the picture and shrink with it.
        if (item.font != GraphicsFont::Default) continue;
        // In monochrome every colour but 0 counts as 15. DrawLabel applies the same rule when it
        // draws the text again, so the two must change together.
        const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
        for (int y = std::max<int>(item.top, 0); y <= std::min<int>(item.bottom, picture.height - 1); ++y) {
            for (int x = std::max<int>(item.left, 0); x <= std::min<int>(item.right, picture.width - 1); ++x) {
                // Within a text's box only pixels in the text's own colour are marked, so a grid
                // line of another colour running through it survives the reduction.
                if (Shown(picture, x, y) == colour) covered[PixelIndex(picture, x, y)] = true;
            }
        }
    }
}

// Where the labels of a reduction go: each at its own size, where its
// justification puts it in the reduced picture, but clear of the labels
// before it.  Beside the frame (the viewport) a label moves to the nearest
// height where it meets no earlier one, below first, within the frame's
// height; below the frame the labels stand in rows of their own under it,
// one for each height they had.
struct LabelPlacer {
    int width = 0;  // of the reduced picture
    int height = 0;
    int left = 0;  // of the reduced picture in the canvas
    // The viewport's top and bottom lines, scaled to rows of the reduced picture.
    int frameTop = 0;
    int frameBottom = 0;
    // False when the viewport takes the picture's full height; labels are then kept within the
    // picture itself.
    bool framed = false;
    // The distinct original tops of the labels under the frame, in ascending order. A label's
    // index here is its row below the frame, so the list must be complete and sorted before the
    // first label is placed.
    std::vector<int> belowTops;
    struct Box {
        int left, top, right, bottom;
    };
    // The boxes of the labels drawn so far, in canvas pixels with all four edges included. Earlier
    // texts keep their place and later ones give way.
    std::vector<Box> placed;
};

bool Meets(const LabelPlacer& placer, const LabelPlacer::Box& box) {
    for (const LabelPlacer::Box& other : placer.placed) {
        // Edges are inclusive, so boxes of rows 0 to 7 and 8 to 15 stand directly under each other
        // without meeting.
        if (box.left <= other.right && other.left <= box.right && box.top <= other.bottom && other.top <= box.bottom) {
            return true;
        }
    }
    return false;
}

int LabelTop(const GraphicsPictureView& picture, LabelPlacer& placer, const GraphicsTextItem& item,
             LabelPlacer::Box box) {
    const auto scaleY = [&](long long y) { return static_cast<int>(y * placer.height / picture.height); };
    const int glyph = BITMAP_GLYPH_SIZE;
    if (placer.framed && item.top > picture.viewBottom) {
        const auto band =
            std::find(placer.belowTops.begin(), placer.belowTops.end(), item.top) - placer.belowTops.begin();
        // Below the labels of the frame's bottom line, which reach half a
        // glyph beneath it.
        return placer.frameBottom + glyph / 2 + static_cast<int>(band) * glyph;
    }
    // top + bottom + 1 is twice the text's centre, halved only after scaling to keep the half
    // pixel. With 8-pixel glyphs, rows 100 to 107 of a picture halved in height give 208, scaled
    // 104, centre 52 and a wanted top of 48.
    const int wanted = scaleY(item.top + item.bottom + 1) / 2 - glyph / 2;
    // Labels may overhang the frame by half a glyph at either end, so that one centred on the top
    // or bottom line keeps its place. Without a frame the whole glyph has to stay inside the
    // picture.
    const int lowest = placer.framed ? placer.frameTop - glyph / 2 : 0;
    const int highest = placer.framed ? placer.frameBottom - glyph / 2 : placer.height - glyph;
    for (int step = 0; step <= 4 * glyph; ++step) {
        // The steps try offsets 0, +1, -1, +2, -2 and so on, up to two glyph heights either way.
        const int top = wanted + (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));  // below first
        if (top < lowest || top > highest) continue;
        box.top = top;
        box.bottom = top + glyph - 1;
        if (!Meets(placer, box)) return top;
    }
    // With no free height in reach the label is still drawn, at its wanted height, over whatever
    // stands there.
    return wanted;
}

// A text of the 8 x 8 font at its own size.
void DrawLabel(const GraphicsPictureView& picture, const GraphicsTextItem& item, LabelPlacer& placer,
               ScaledPicture& canvas) {
    const std::size_t first = item.text.find_first_not_of(' ');
    if (first == std::string::npos) return;
    const std::size_t last = item.text.find_last_not_of(' ');
    // The length counts the surrounding spaces, because the justification applies to the whole
    // text; only the collision box leaves them out.
    const int length = static_cast<int>(item.text.size()) * BITMAP_GLYPH_SIZE;
    const auto scaleX = [&](int x) {
        return static_cast<int>(static_cast<long long>(x) * placer.width / picture.width);
    };
    int x = 0;
    switch (item.horizontal) {
        case GraphicsHorizontal::Left: x = scaleX(item.left); break;
        // right is the last column inside the text, hence the + 1. With right = 79, the width
        // halved and three 8-pixel characters, x = 40 - 24 = 16 and the text ends at column 39.
        case GraphicsHorizontal::Right: x = scaleX(item.right + 1) - length; break;
        case GraphicsHorizontal::Centre: x = scaleX(item.left + item.right + 1) / 2 - length / 2; break;
    }
    // From here on x is a canvas column. Rows need no such shift, as the canvas is exactly as high
    // as the reduced picture.
    x += placer.left;
    LabelPlacer::Box box{x + static_cast<int>(first) * BITMAP_GLYPH_SIZE, 0,
                         x + static_cast<int>(last + 1) * BITMAP_GLYPH_SIZE - 1, 0};
    const int y = LabelTop(picture, placer, item, box);
    box.top = y;
    box.bottom = y + BITMAP_GLYPH_SIZE - 1;
    // Recorded only after its height is settled; otherwise the label would collide with itself.
    placer.placed.push_back(box);
    const uint8_t colour = picture.monochrome && item.colour != 0 ? 15 : item.colour;
    for (std::size_t i = first; i <= last; ++i) {
        // The cast keeps characters from 128 up from turning into negative indices where char is
        // signed.
        const BitmapGlyph& glyph = BitmapGlyphOf(static_cast<uint8_t>(item.text[i]));
        for (int r = 0; r < BITMAP_GLYPH_SIZE; ++r) {
            for (int c = 0; c < BITMAP_GLYPH_SIZE; ++c) {
                // The highest bit is the leftmost pixel. Clear bits draw nothing, so the picture
                // shows through between the strokes.
                if ((glyph[static_cast<std::size_t>(r)] & (0x80 >> c)) == 0) continue;
                const int px = x + static_cast<int>(i) * BITMAP_GLYPH_SIZE + c;
                const int py = y + r;
                // Placement does not guarantee that a label fits, so each pixel is clipped to the
                // canvas.
                if (px < 0 || px >= canvas.width || py < 0 || py >= canvas.height) continue;
                canvas.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(canvas.width) +
                              static_cast<std::size_t>(px)] = colour;
            }
        }
    }
}

}  // namespace

void ScalePicture(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled) {
    scaled = ScaledPicture{};
    if (!Drawable(picture, maxWidth, maxHeight)) return;
    int width = 0, height = 0;
    // The result is not needed: texts are scaled with the rest whether the picture grows or
    // shrinks.
    ScaledSize(picture, maxWidth, maxHeight, width, height);
    ScaleInto(picture, nullptr, width, height, scaled);
}

void ScalePictureKeepingLabels(const GraphicsPictureView& picture, int maxWidth, int maxHeight, ScaledPicture& scaled) {
    scaled = ScaledPicture{};
    if (!Drawable(picture, maxWidth, maxHeight)) return;
    int width = 0, height = 0;
    // At a whole factor of 1 or more the texts stay readable as they are, so only a reduction goes
    // on to lift them out and draw them again.
    if (ScaledSize(picture, maxWidth, maxHeight, width, height)) {
        ScaleInto(picture, nullptr, width, height, scaled);
        return;
    }
    std::vector<bool> labels;
    MarkLabels(picture, labels);
    ScaledPicture reduced;
    ScaleInto(picture, &labels, width, height, reduced);
    // The canvas takes the full permitted width, not the reduced one, so that labels at their own
    // size can spread into the margins beside the picture.
    scaled.width = maxWidth;
    scaled.height = height;
    scaled.pixels.assign(static_cast<std::size_t>(maxWidth) * static_cast<std::size_t>(height), 0);
    const int left = (maxWidth - width) / 2;
    for (int y = 0; y < height; ++y) {
        std::copy_n(reduced.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    scaled.pixels.begin() + static_cast<std::ptrdiff_t>(y) * maxWidth + left);
    }
    LabelPlacer placer;
    placer.width = width;
    placer.height = height;
    placer.left = left;
    placer.framed = picture.viewBottom < picture.height - 1 || picture.viewTop > 0;
    placer.frameTop = static_cast<int>(static_cast<long long>(picture.viewTop) * height / picture.height);
    placer.frameBottom = static_cast<int>(static_cast<long long>(picture.viewBottom) * height / picture.height);
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        // Blank texts are never drawn, so they must not claim a row below the frame either.
        const bool blank = item.text.find_first_not_of(' ') == std::string::npos;
        if (item.font == GraphicsFont::Default && !blank && item.top > picture.viewBottom &&
            std::find(placer.belowTops.begin(), placer.belowTops.end(), item.top) == placer.belowTops.end()) {
            placer.belowTops.push_back(item.top);
        }
    }
    std::sort(placer.belowTops.begin(), placer.belowTops.end());
    for (int16_t t = 0; t < picture.textCount; ++t) {
        const GraphicsTextItem& item = (*picture.texts)[static_cast<std::size_t>(t)];
        if (item.font == GraphicsFont::Default) DrawLabel(picture, item, placer, scaled);
    }
}

bool EncodePicturePng(const ScaledPicture& scaled, std::vector<uint8_t>& bytes) {
    // The scaled picture's colours are already those shown.
    std::array<uint8_t, 16> same{};
    for (std::size_t c = 0; c < same.size(); ++c) same[c] = static_cast<uint8_t>(c);
    // Fast compression: the picture is sent a few times a second.
    return GraphicsEncodeIndexedPng(scaled.pixels.data(), scaled.width, scaled.height,
                                    static_cast<std::size_t>(scaled.width), same, 1, bytes) == PngOutcome::Encoded;
}

// The payload goes in pieces of at most 4096 characters, each in a command
// of its own; m=1 says that more follows.
std::string KittyShowImage(const std::vector<uint8_t>& png, int id, int offsetX, int offsetY) {
    const std::string payload = Base64(png);
    constexpr std::size_t PIECE = 4096;
    std::string commands;
    // The second condition lets an empty payload still produce one command. Exactly 4096
    // characters give a single piece with m=0; 10000 give pieces of 4096, 4096 and 1808. Every
    // piece but the last must be a multiple of 4 long, which 4096 is.
    for (std::size_t at = 0; at < payload.size() || at == 0; at += PIECE) {
        const bool more = at + PIECE < payload.size();
        commands += "\x1b_G";
        if (at == 0) {
            // Only the first piece carries the settings: a=T sends and shows at once, f=100 means
            // PNG, q=2 suppresses the terminal's replies, which would otherwise arrive among the
            // keys, and C=1 leaves the cursor where it is.
            commands += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,";
            if (offsetX > 0) commands += "X=" + std::to_string(offsetX) + ",";
            if (offsetY > 0) commands += "Y=" + std::to_string(offsetY) + ",";
        }
        commands += more ? "m=1;" : "m=0;";
        commands.append(payload, at, PIECE);
        commands += "\x1b\\";
        if (payload.empty()) break;
    }
    return commands;
}

std::string KittyDeleteImage(int id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

PicturePlace CentrePicture(int width, int height, int areaWidth, int areaHeight, int cellWidth, int cellHeight) {
    PicturePlace place;
    if (cellWidth < 1 || cellHeight < 1) return place;
    // An image larger than the area starts at its left or top edge instead of at a negative
    // position. Otherwise the margin splits into whole cells and a rest: 600 pixels in 1000 with
    // cells 9 wide give 200, which is column 22 and offset 2.
    const int left = std::max(0, (areaWidth - width) / 2);
    const int top = std::max(0, (areaHeight - height) / 2);
    place.column = left / cellWidth;
    place.row = top / cellHeight;
    place.offsetX = left % cellWidth;
    place.offsetY = top % cellHeight;
    return place;
}

void SixelBounds(int rowCount, int pixelWidth, int pixelHeight, int limitWidth, int limitHeight, int& maxWidth,
                 int& maxHeight) {
    constexpr int SIXEL_DEFAULT_LIMIT = 1000;
    constexpr int SIXEL_BAND = 6;
    const int widthLimit = limitWidth > 0 ? limitWidth : SIXEL_DEFAULT_LIMIT;
    const int heightLimit = limitHeight > 0 ? limitHeight : SIXEL_DEFAULT_LIMIT;
    maxWidth = std::clamp(pixelWidth, 0, widthLimit);
    maxHeight = 0;
    // With no row to spare, or less than a pixel per row, the height stays 0, which ScalePicture
    // answers with an empty picture.
    if (rowCount < 2 || pixelHeight < rowCount) return;
    const int cellHeight = pixelHeight / rowCount;
    // One text row is left out, since a sixel image reaching the last row can make the terminal
    // scroll. Cutting to whole bands of six then avoids a partly filled one: 24 rows in 480 pixels
    // give 23 * 20 = 460, cut to 456.
    maxHeight = std::min((rowCount - 1) * cellHeight, heightLimit);
    maxHeight -= maxHeight % SIXEL_BAND;
}

bool EncodeSixel(const ScaledPicture& scaled, std::string& sixel) {
    sixel.clear();
    if (scaled.width < 1 || scaled.height < 1) return false;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    // If the first call fails the second is not made, and its pointer stays null; the releases
    // below test for that.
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
        // PAL8 takes one byte per pixel as an index into the palette, so the pixels must be colour
        // numbers below 16.
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        // sixel_encode wants a pointer to writable pixels, and scaled is const, so it gets a copy.
        std::vector<unsigned char> pixels(scaled.pixels.begin(), scaled.pixels.end());
        ok = SIXEL_SUCCEEDED(sixel_encode(pixels.data(), scaled.width, scaled.height, 0, dither, output));
    }
    if (dither != nullptr) sixel_dither_unref(dither);
    if (output != nullptr) sixel_output_unref(output);
    // After a failure the string may hold part of an image; only a true result makes it usable.
    return ok && !sixel.empty();
}
