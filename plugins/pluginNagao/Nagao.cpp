#include "plugins/pluginNagao/Nagao.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "plugins/common/frame_call.h"

namespace nagao {
namespace {

inline void ToYcc(const unsigned char* p, unsigned char* out) {
    const int b = p[0], g = p[1], r = p[2];
    out[0] = static_cast<unsigned char>((r + 2 * g + b) >> 2);
    out[1] = static_cast<unsigned char>((b - g + 255) >> 1);
    out[2] = static_cast<unsigned char>((r - g + 255) >> 1);
}

inline unsigned char Limit(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

inline void FromYcc(int y, int c1, int c2, unsigned char* out) {
    // An arithmetic shift: -1 stays -1 before the limit.
    const int g = Limit((2 * y - c1 - c2 + 255) >> 1);
    out[0] = Limit(g + 2 * c1 - 255);
    out[1] = static_cast<unsigned char>(g);
    out[2] = Limit(g + 2 * c2 - 255);
}

// Quantities of one window: sum of Y, the measure D = 9 sum(Y^2) - sum(Y)^2 (81 times the
// variance of Y), the sums of C1 and C2.
struct Window {
    std::int32_t s, d, c1, c2;
};

// The 3 x 3 squares centred on one row, by column.
struct SquareRow {
    std::int32_t* s;
    std::int32_t* d;
    std::int32_t* c1;
    std::int32_t* c2;
    Window At(std::int32_t x) const { return {s[x], d[x], c1[x], c2[x]}; }
};

class Filter {
public:
    Filter(const unsigned char* ycc, std::int32_t step, std::int32_t width)
        : ycc_(ycc), step_(step), width_(width) {}

    const unsigned char* Pixel(std::int32_t x, std::int32_t y) const {
        return ycc_ + std::int64_t{y} * step_ + std::int64_t{x} * 3;
    }

    // Squares centred on row `cy`, columns 1 to width - 2.
    void FillSquares(std::int32_t cy, const SquareRow& row) const {
        for (std::int32_t x = 1; x + 1 < width_; ++x) {
            std::int32_t s = 0, q = 0, c1 = 0, c2 = 0;
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                const unsigned char* p = Pixel(x - 1, cy + dy);
                for (int dx = 0; dx < 3; ++dx, p += 3) {
                    s += p[0];
                    q += p[0] * p[0];
                    c1 += p[1];
                    c2 += p[2];
                }
            }
            row.s[x] = s;
            row.d[x] = 9 * q - s * s;
            row.c1[x] = c1;
            row.c2[x] = c2;
        }
    }

    // The four wedges of pixel x of the row whose five rows y - 2 .. y + 2 are `rows`: the column
    // (or row) two away over five pixels, the one next to it over three, and the pixel itself.
    static void Wedges(const unsigned char* const rows[5], std::int32_t x, Window out[4]) {
        const std::int64_t o = std::int64_t{x} * 3;
        Window w[4] = {};
        auto add = [](Window& into, const unsigned char* p) {
            into.s += p[0];
            into.d += p[0] * p[0];  // the sum of squares until the end
            into.c1 += p[1];
            into.c2 += p[2];
        };
        for (int k = 0; k < 5; ++k) {
            add(w[0], rows[k] + o - 6);  // column x - 2
            add(w[1], rows[0] + o + 3 * (k - 2));  // row y - 2
            add(w[2], rows[k] + o + 6);  // column x + 2
            add(w[3], rows[4] + o + 3 * (k - 2));  // row y + 2
        }
        for (int k = 1; k < 4; ++k) {
            add(w[0], rows[k] + o - 3);
            add(w[1], rows[1] + o + 3 * (k - 2));
            add(w[2], rows[k] + o + 3);
            add(w[3], rows[3] + o + 3 * (k - 2));
        }
        const unsigned char* centre = rows[2] + o;
        for (int i = 0; i < 4; ++i) {
            add(w[i], centre);
            w[i].d = 9 * w[i].d - w[i].s * w[i].s;
            out[i] = w[i];
        }
    }

private:
    const unsigned char* ycc_;
    std::int32_t step_;
    std::int32_t width_;
};

bool IsBorder(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    // Named by what exists: a frame under 5 pixels in a direction is border all through.
    return x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
}

}  // namespace

void ToLumaChroma(unsigned char* buffer, std::int32_t step, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        unsigned char* p = buffer + std::int64_t{y} * step;
        for (std::int32_t x = 0; x < width; ++x, p += 3) ToYcc(p, p);
    }
}

void FromLumaChroma(unsigned char* buffer, std::int32_t step, std::int32_t width, std::int32_t height) {
    for (std::int32_t y = 0; y < height; ++y) {
        unsigned char* p = buffer + std::int64_t{y} * step;
        for (std::int32_t x = 0; x < width; ++x, p += 3) FromYcc(p[0], p[1], p[2], p);
    }
}

bool NagaoFilter(unsigned char* source, std::int32_t sourceStep, unsigned char* result, std::int32_t resultStep,
                 std::int32_t width, std::int32_t height) {
    // Twelve rows of square quantities: four per row of centres, three rows in rotation.
    const std::size_t columns = static_cast<std::size_t>(width) + 3;
    std::unique_ptr<std::int32_t[]> arrays(new (std::nothrow) std::int32_t[12 * columns]());
    if (!arrays) return false;
    SquareRow rows[3];
    for (int r = 0; r < 3; ++r) {
        std::int32_t* base = arrays.get() + 4 * r * columns;
        rows[r] = {base, base + columns, base + 2 * columns, base + 3 * columns};
    }

    ToLumaChroma(source, sourceStep, width, height);
    const Filter filter(source, sourceStep, width);

    for (std::int32_t y = 0; y < height; ++y) {
        unsigned char* out = result + std::int64_t{y} * resultStep;
        const bool innerRow = y >= 2 && y < height - 2;
        if (innerRow) {
            if (y == 2) {
                filter.FillSquares(1, rows[1 % 3]);
                filter.FillSquares(2, rows[2 % 3]);
            }
            // The row below the pixel's row becomes current: its squares replace the oldest.
            filter.FillSquares(y + 1, rows[(y + 1) % 3]);
        }
        const SquareRow& above = rows[(y + 2) % 3];  // squares centred on row y - 1
        const SquareRow& here = rows[y % 3];
        const SquareRow& below = rows[(y + 1) % 3];  // row y + 1
        const unsigned char* five[5] = {};
        if (innerRow) {
            for (int k = 0; k < 5; ++k) five[k] = filter.Pixel(0, y - 2 + k);
        }
        for (std::int32_t x = 0; x < width; ++x, out += 3) {
            if (IsBorder(x, y, width, height)) {
                const unsigned char* p = filter.Pixel(x, y);
                FromYcc(p[0], p[1], p[2], out);
                continue;
            }
            // In their order of comparison: the wedges toward column x - 2, row y - 2, column
            // x + 2 and row y + 2, then the squares centred at (x - 1, y - 1), (x + 1, y - 1),
            // (x - 1, y + 1), (x + 1, y + 1) and (x, y).
            Window candidates[9];
            Filter::Wedges(five, x, candidates);
            candidates[4] = above.At(x - 1);
            candidates[5] = above.At(x + 1);
            candidates[6] = below.At(x - 1);
            candidates[7] = below.At(x + 1);
            candidates[8] = here.At(x);
            // Strictly smaller only: on equal D the earlier window keeps its place.
            int best = 0;
            for (int k = 1; k < 9; ++k) {
                if (candidates[k].d < candidates[best].d) best = k;
            }
            const Window& w = candidates[best];
            FromYcc(w.s / 9, w.c1 / 9, w.c2 / 9, out);
        }
    }
    return true;
}

std::int32_t Process(const unsigned char* src, std::int32_t srcStep, unsigned char* dst, std::int32_t dstStep,
                     std::int32_t width, std::int32_t height) {
    if (!ovplugin::ValidFrameCall(src, srcStep, dst, dstStep, width, height)) return 0;
    // The luminance and chroma copy of the source, packed rows of pixels.
    const std::int32_t step = width * 3;
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[std::size_t(step) * std::size_t(height)]);
    const bool filtered = copy != nullptr && [&] {
        for (std::int32_t y = 0; y < height; ++y) {
            std::memcpy(copy.get() + std::int64_t{y} * step, src + std::int64_t{y} * srcStep, std::size_t(step));
        }
        return NagaoFilter(copy.get(), step, dst, dstStep, width, height);
    }();
    if (!filtered) {
        // No working memory: the frame unprocessed rather than a stale one.
        for (std::int32_t y = 0; y < height; ++y) {
            std::memmove(dst + std::int64_t{y} * dstStep, src + std::int64_t{y} * srcStep, std::size_t(step));
        }
    }
    return 0;
}

}  // namespace nagao
