// Build tool: turns a Hershey font file (.jhf) into the C++ tables of
// stroke_font.h, so that the program carries its stroked font inside and
// reads nothing at run time.
//
// A .jhf line holds a glyph: its number (5 columns), its count of
// coordinate pairs (3 columns), then the pairs as letters, 'R' standing for
// 0.  The first pair is the left and right bearing; a pair " R" lifts the
// pen.  The file's glyphs are the printable ASCII characters in order,
// from the blank on.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int left = 0;
    int right = 0;
    std::vector<std::pair<int, int>> points;  // (-128, -128) lifts the pen
};

bool ParseLine(const std::string& line, Glyph& glyph) {
    if (line.size() < 10) return false;
    const int pairs = std::stoi(line.substr(5, 3));
    if (pairs < 1 || line.size() < static_cast<std::size_t>(8 + 2 * pairs)) return false;
    glyph.left = line[8] - 'R';
    glyph.right = line[9] - 'R';
    for (int i = 1; i < pairs; ++i) {
        const char a = line[static_cast<std::size_t>(8 + 2 * i)];
        const char b = line[static_cast<std::size_t>(9 + 2 * i)];
        if (a == ' ' && b == 'R') {
            glyph.points.emplace_back(-128, -128);
        } else {
            glyph.points.emplace_back(a - 'R', b - 'R');
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_stroke_font FONT.jhf OUT.cpp\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_stroke_font: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        Glyph glyph;
        if (!ParseLine(line, glyph)) {
            std::cerr << "make_stroke_font: " << argv[1] << ": unreadable line " << glyphs.size() + 1 << "\n";
            return 1;
        }
        glyphs.push_back(glyph);
    }
    // Some files carry a glyph for code 127 as well; only 32 to 126 are kept.
    if (glyphs.size() < 95) {
        std::cerr << "make_stroke_font: " << argv[1] << " has " << glyphs.size() << " glyphs, not 95\n";
        return 1;
    }
    glyphs.resize(95);
    std::ofstream out(argv[2]);
    out << "// Written by make_stroke_font from " << argv[1] << "; do not edit.\n"
        << "#include \"platform/graphics/stroke_font.h\"\n\n"
        << "const StrokeGlyph TRIPLEX_GLYPHS[STROKE_GLYPH_COUNT] = {\n";
    std::size_t first = 0;
    for (const Glyph& g : glyphs) {
        out << "    {" << g.left << ", " << g.right << ", " << first << ", " << g.points.size() << "},\n";
        first += g.points.size();
    }
    out << "};\n\nconst StrokePoint TRIPLEX_POINTS[] = {\n";
    for (const Glyph& g : glyphs) {
        out << "   ";
        for (const auto& [x, y] : g.points) out << " {" << x << ", " << y << "},";
        out << "\n";
    }
    out << "    {0, 0},\n};\n";
    out.close();
    if (!out) {
        std::cerr << "make_stroke_font: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
