// The stroked triplex font, made from the Hershey triplex Roman glyphs when
// the program is built (make_stroke_font.cpp writes the tables).
//
// A glyph is a path of points in font units; a point of STROKE_PEN_UP
// lifts the pen.  x runs from the glyph's left to its right bearing, y from
// STROKE_CAP_TOP (the top of the capitals) down to STROKE_BASELINE, and
// descenders below that.
#pragma once

#include <cstdint>

constexpr int8_t STROKE_PEN_UP = -128;
constexpr int8_t STROKE_CAP_TOP = -12;
constexpr int8_t STROKE_BASELINE = 9;
constexpr int16_t STROKE_FIRST_CODE = 32;
constexpr int16_t STROKE_GLYPH_COUNT = 95;

struct StrokePoint {
    int8_t x;
    int8_t y;
};

struct StrokeGlyph {
    int8_t left;
    int8_t right;
    uint16_t first;  // index of the first point in TRIPLEX_POINTS
    uint16_t count;
};

extern const StrokeGlyph TRIPLEX_GLYPHS[STROKE_GLYPH_COUNT];
extern const StrokePoint TRIPLEX_POINTS[];
