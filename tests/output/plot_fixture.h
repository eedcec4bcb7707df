// Drawing the plot on the in-memory framebuffer: the graphics screen of an
// adapter, and the pixels and texts read back from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "output/plot_frame.h"
#include "platform/graphics/graphics.h"

struct PlotLayout {
    const char* name;
    GraphicsAdapter adapter;
    int16_t width;  // of the plot area
    int16_t height;
};

// The three layouts: tall (VGA 640 x 480), short (EGA and VGA 640 x 350) and
// wide (Hercules 720 x 348).
inline const PlotLayout PLOT_LAYOUTS[] = {
    {"vga", GraphicsAdapter::Vga, 540, 430},
    {"ega", GraphicsAdapter::Ega, 540, 300},
    {"hercules", GraphicsAdapter::Hercules, 620, 300},
};

// Each test its own display, open on VGA unless it opens another.
class PlotScreen : public testing::Test {
protected:
    Graphics graphics;
    void SetUp() override { OpenScreen(GraphicsAdapter::Vga); }
    void OpenScreen(GraphicsAdapter adapter) {
        GraphicsClose(graphics);
        GraphicsChooseAdapter(graphics, adapter);
        int16_t driver = DRIVER_DETECT, mode = 0;
        GraphicsInit(graphics, driver, mode, "");
        ASSERT_GE(driver, 0) << GraphicsErrorText(GraphicsResult(graphics));
    }
};

// A pixel of the plot area, in its own coordinates.
inline uint8_t AreaPixel(const Graphics& graphics, const PlotArea& area, int x, int y) {
    return GraphicsPixel(graphics, static_cast<int16_t>(area.left + x), static_cast<int16_t>(area.top + y));
}

// The texts on the picture, in the order they were written.
inline std::vector<GraphicsTextItem> PictureTexts(const Graphics& graphics) {
    const GraphicsPictureView view = GraphicsPicture(graphics);
    std::vector<GraphicsTextItem> texts;
    for (int16_t i = 0; i < view.textCount; ++i) texts.push_back((*view.texts)[static_cast<std::size_t>(i)]);
    return texts;
}

inline const GraphicsTextItem* FindText(const std::vector<GraphicsTextItem>& texts, std::string_view text) {
    for (const GraphicsTextItem& item : texts) {
        if (item.text == text) return &item;
    }
    return nullptr;
}

// Pixels of a colour in a box of screen coordinates, corners included.
inline int CountColour(const Graphics& graphics, uint8_t colour, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (GraphicsPixel(graphics, static_cast<int16_t>(x), static_cast<int16_t>(y)) == colour) ++count;
        }
    }
    return count;
}
