// SPDX-License-Identifier: BSD-3-Clause
#include "output/heat_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Cubehelix: the grey ramp lambda^gamma, swung about the grey axis by amp along a helix whose
// two directions leave the luma 0.30 R + 0.59 G + 0.11 B unchanged (Green 2011, equation 2).
constexpr double kStart = 0.5, kRotations = -1.5, kHue = 1.0, kGamma = 1.0;
constexpr double kPi = 3.14159265358979323846;

double Clamp01(double value) { return std::min(1.0, std::max(0.0, value)); }

RGB8 Cubehelix(double lambda) {
    const double grey = std::pow(lambda, kGamma);
    const double amp = kHue * grey * (1.0 - grey) / 2.0;
    const double phi = 2.0 * kPi * (kStart / 3.0 + kRotations * lambda);
    const double c = std::cos(phi), s = std::sin(phi);
    const auto code = [](double value) { return std::uint8_t(std::lround(255.0 * Clamp01(value))); };
    return {code(grey + amp * (-0.14861 * c + 1.78277 * s)), code(grey + amp * (-0.29227 * c - 0.90649 * s)),
            code(grey + amp * (1.97294 * c))};
}

// The ramp in steps fine enough that neighbours differ by at most one code value.
constexpr int kRampSteps = 4096;
const std::array<RGB8, kRampSteps>& Ramp() {
    static const std::array<RGB8, kRampSteps> ramp = [] {
        std::array<RGB8, kRampSteps> built{};
        for (int i = 0; i < kRampSteps; ++i) built[std::size_t(i)] = Cubehelix(double(i) / (kRampSteps - 1));
        return built;
    }();
    return ramp;
}

// ---- the legend strip ---------------------------------------------------------------------

// Digits and the decimal point, 3 x 5 pixels, one row of three bits a line, top line first.
constexpr int kGlyphWidth = 3, kGlyphHeight = 5;
struct Glyph {
    char character;
    std::uint8_t rows[kGlyphHeight];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}},
};

const Glyph* FindGlyph(char character) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.character == character) return &glyph;
    return nullptr;
}

constexpr RGB8 kBackground{48, 48, 48}, kInk{255, 255, 255};

// The strip in units of its scale: a gap, the ramp, the ticks, a gap, the numbers, a gap.
constexpr int kGapUnits = 2, kBarUnits = 6, kTickUnits = 2, kTextGapUnits = 1, kBottomUnits = 2;
constexpr int kStripUnits = kGapUnits + kBarUnits + kTickUnits + kTextGapUnits + kGlyphHeight + kBottomUnits;

// One unit a pixel up to 384 pixels on the longer side, up to four for the largest pictures.
int LegendScale(int width, int height) { return std::min(4, std::max(1, (std::max(width, height) + 128) / 256)); }

// Ticks at multiples of a round step (1, 2 or 5 times a power of ten) that gives at most six steps.
constexpr double kMostTickSteps = 6.0;
double TickStep(double maximum) {
    const double power = std::pow(10.0, std::floor(std::log10(maximum / kMostTickSteps)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (maximum / (factor * power) <= kMostTickSteps) return factor * power;
    return 10.0 * power;
}

std::string TickLabel(double value, double step) {
    const int decimals = step >= 1.0 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Draws into rows of B G R X pixels, addressed top row first.
class Canvas {
public:
    Canvas(unsigned char* base, std::ptrdiff_t rowBytes, int width, int height)
        : base_(base), rowBytes_(rowBytes), width_(width), height_(height) {}

    int width() const { return width_; }

    void Set(int x, int y, RGB8 colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        // Frames are stored bottom-up: picture row y is memory line height - 1 - y.
        unsigned char* pixel = base_ + std::ptrdiff_t(height_ - 1 - y) * rowBytes_ + 4 * std::ptrdiff_t(x);
        pixel[0] = colour.b;
        pixel[1] = colour.g;
        pixel[2] = colour.r;
        pixel[3] = 255;
    }
    void Fill(int left, int top, int width, int height, RGB8 colour) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) Set(x, y, colour);
    }
    // Text of digits and points, scale pixels a glyph pixel, from (left, top).
    void Text(const std::string& text, int left, int top, int scale) {
        for (const char character : text) {
            if (const Glyph* glyph = FindGlyph(character)) {
                for (int row = 0; row < kGlyphHeight; ++row)
                    for (int column = 0; column < kGlyphWidth; ++column)
                        if (glyph->rows[row] & (4 >> column))
                            Fill(left + column * scale, top + row * scale, scale, scale, kInk);
            }
            left += (kGlyphWidth + 1) * scale;
        }
    }

private:
    unsigned char* base_;
    std::ptrdiff_t rowBytes_;
    int width_, height_;
};

int TextWidth(const std::string& text, int scale) { return (int(text.size()) * (kGlyphWidth + 1) - 1) * scale; }

void DrawLegend(Canvas& canvas, int top, int scale, double maximum) {
    const int width = canvas.width();
    canvas.Fill(0, top, width, kStripUnits * scale, kBackground);
    const int margin = width > 16 * scale ? 4 * scale : 0;
    const int left = margin, right = width - 1 - margin;  // the ramp's 0 and its maximum
    const int barTop = top + kGapUnits * scale;
    for (int x = left; x <= right; ++x) {
        const double fraction = right > left ? double(x - left) / (right - left) : 0.0;
        canvas.Fill(x, barTop, 1, kBarUnits * scale, HeatMapColour(fraction));
    }

    const double step = TickStep(maximum);
    const int ticks = int(std::floor(maximum / step + 1e-9));
    const double spacing = (right - left) * step / maximum;
    const int tickTop = barTop + kBarUnits * scale, textTop = tickTop + (kTickUnits + kTextGapUnits) * scale;
    // Numbers where they fit beside each other, else at the two ends of the scale alone.
    int widest = 0;
    for (int k = 0; k <= ticks; ++k) widest = std::max(widest, TextWidth(TickLabel(k * step, step), scale));
    const bool everyNumber = spacing >= widest + 2 * scale;
    for (int k = 0; k <= ticks; ++k) {
        const int x = left + int(std::lround(k * spacing));
        canvas.Fill(x - (scale - 1) / 2, tickTop, scale, kTickUnits * scale, kInk);
        if (!everyNumber && k != 0 && k != ticks) continue;
        const std::string label = TickLabel(k * step, step);
        const int labelWidth = TextWidth(label, scale);
        if (labelWidth > width) continue;
        canvas.Text(label, std::min(std::max(0, x - labelWidth / 2), width - labelWidth), textTop, scale);
    }
}

}  // namespace

RGB8 HeatMapColour(double fraction) {
    const double clamped = std::isnan(fraction) ? 1.0 : Clamp01(fraction);
    return Ramp()[std::size_t(std::lround(clamped * (kRampSteps - 1)))];
}

Frame MakeHeatMap(const std::vector<float>& values, int width, int height, double maximum) {
    const int scale = LegendScale(width, height);
    const int legendTop = height, fullHeight = height + kStripUnits * scale;
    Frame map;
    if (VF::CreateVideoFrame(map, zel::kPixelFormat_BGRX_4444_8u, width, fullHeight, zel::PixelAspectRatio(1, 1),
                             zel::WorkingSpace::OR709(), false, false) != 0 ||
        map.empty()) {
        return {};
    }
    const auto memory = map.Query<zel::IVideoFrameMemoryAccess>();
    const auto rows = map.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || rows.empty()) return {};
    map->SetFieldType(zel::kFieldType_Progressive);
    Canvas canvas(static_cast<unsigned char*>(memory->GetBaseAddress()), rows->GetRowBytes(), width, fullHeight);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.Set(x, y, HeatMapColour(values[std::size_t(y) * std::size_t(width) + std::size_t(x)] / maximum));
    DrawLegend(canvas, legendTop, scale, maximum);
    return map;
}
