// The four plug-ins' processing at 1920 x 1080 and 3840 x 2160 against the same OpenCV calls made directly
// (contours, green board), the false-colour formula as a plain loop, and Nagao against a plain
// separable form of its nine windows.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "plugins/pluginContours/Contours.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"
#include "plugins/pluginNagao/Nagao.h"
#include "plugins/pluginTableauVert/TableauVert.h"
#include "bench/ratio.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A board-like frame with the system's row step: a dark green ground, light strokes, noise.
struct Board {
    explicit Board(int w = kWidth, int h = kHeight)
        : width(w), height(h), step(((w * 24 + 31) >> 5) << 2), bytes(static_cast<size_t>(step) * h) {
        std::uint32_t seed = 31;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Noise runs from -8 to 7.
                const int noise = static_cast<int>((seed >> 16) & 15) - 8;
                // In each band of 40 rows, rows 10 to 29 carry strokes: bars three columns wide
                // every 17 columns, plus the full row 20.
                const bool stroke = (y % 40) >= 10 && (y % 40) < 30 && ((x % 17) < 3 || (y % 40) == 20);
                // Strokes sit at 200; the ground ramps from 40 at the left edge to 69 at the
                // right.
                const int base = stroke ? 200 : 40 + 30 * x / w;
                unsigned char* p = bytes.data() + static_cast<size_t>(y) * step + 3 * static_cast<size_t>(x);
                // Green is raised 15 above the base and blue and red lowered, so a stroke pixel
                // tops out at 200 + 7 + 15 = 222 in green.
                p[0] = static_cast<unsigned char>(std::clamp(base + noise - 10, 0, 255));
                p[1] = static_cast<unsigned char>(std::clamp(base + noise + 15, 0, 255));
                p[2] = static_cast<unsigned char>(std::clamp(base + noise - 5, 0, 255));
            }
    }
    cv::Mat mat() { return cv::Mat(height, width, CV_8UC3, bytes.data(), static_cast<size_t>(step)); }
    int width, height, step;
    std::vector<unsigned char> bytes;
};

// The source frames, made when first used.
Board& Source(int w = kWidth, int h = kHeight) {
    // Only 3840 x 2160 gets its own board; any other size returns the default 1920 x 1080 board.
    // Each board is built on its first call.
    if (w == 3840 && h == 2160) {
        static Board board4k(w, h);
        return board4k;
    }
    static Board board;
    return board;
}

using Process = void (*)(const Board& src, Board& dst);

// Each name is registered at both sizes; the plug-in and the reference read the same source board
// but each writes its own destination board.
void Pair(const std::string& name, Process ours, Process reference) {
    for (const auto& size : {std::pair{kWidth, kHeight}, std::pair{3840, 2160}}) {
        // body turns a Process into a benchmark body that captures the function and the size by
        // value.
        auto body = [size](Process f) {
            return [f, size](benchmark::State& state) {
                Board dst(size.first, size.second);
                for (auto _ : state) {
                    f(Source(size.first, size.second), dst);
                    // ClobberMemory makes the writes into dst count as observed, so the processing
                    // is not optimised away.
                    benchmark::ClobberMemory();
                }
            };
        };
        ovbench::RegisterPair(name + " " + std::to_string(size.first) + "x" + std::to_string(size.second), body(ours),
                              body(reference));
    }
}

// The level as the plug-ins get it, known only when they run.
volatile int benchLevel = 50;

// False colours: the formula as it reads, a multiplication, a comparison and three table reads.
void FalseColoursLoop(const Board& s, Board& d) {
    const auto& t = faussescouleurs::tables;
    const int level = benchLevel;
    for (int y = 0; y < s.height; ++y) {
        const unsigned char* p = s.bytes.data() + static_cast<size_t>(y) * s.step;
        unsigned char* q = d.bytes.data() + static_cast<size_t>(y) * d.step;
        for (int x = 0; x < s.width; ++x, p += 3, q += 3) {
            // With level 50 the weighted sum peaks at 1020 * 50 = 51000; the clamp at 65280 = 255
            // * 256 keeps the index at most 255. A grey pixel of 100 gives 400 * 50 / 256 = 78.
            int v = (p[0] + 2 * p[1] + p[2]) * level;
            if (v > 65280) v = 65280;
            const int i = v / 256;
            // Output bytes are written in B, G, R order, one from each table.
            q[0] = t.blue[i];
            q[1] = t.green[i];
            q[2] = t.red[i];
        }
    }
}

// Contours: the calls one after the other, the colour through split, set and merge per channel.
void ContoursCalls(const Board& s, Board& d) {
    // const_cast only lets the non-const mat() be called; the input is read, not written.
    const cv::Mat input = const_cast<Board&>(s).mat();
    cv::Mat output = d.mat();
    cv::Mat grey, mask;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    // Block size 11, and the constant subtracted is exp(1) * 5, about 13.6, for level 50.
    cv::adaptiveThreshold(grey, mask, 255.0, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, 11,
                          std::exp(0.02 * 50) * 5.0);
    // THRESH_BINARY sets 255 where the pixel is above the local threshold, so the inverted mask is
    // 255 where it is at or below it.
    cv::bitwise_not(mask, grey);
    cv::GaussianBlur(input, output, cv::Size(3, 3), 0.0, 0.0, cv::BORDER_REPLICATE);
    // The values are indexed by channel: red (2) gets 255 and green and blue get 0, so masked
    // pixels turn pure red.
    const int values[3] = {0, 0, 255};
    for (const int channel : {2, 1, 0}) {
        // mask now serves as one channel plane, set to the channel's value under the inverted mask
        // and put back.
        cv::extractChannel(output, mask, channel);
        mask.setTo(cv::Scalar(values[channel]), grey);
        cv::insertChannel(mask, output, channel);
    }
}

// Green board: the calls one after the other (mode 0 with the contrast table).
void GreenBoardCalls(const Board& s, Board& d) {
    const cv::Mat input = const_cast<Board&>(s).mat();
    cv::Mat output = d.mat();
    cv::Mat grey, work;
    cv::cvtColor(input, grey, cv::COLOR_BGR2GRAY);
    // A 7 x 7 rectangle anchored at its centre.
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7), cv::Point(3, 3));
    // The top-hat keeps bright detail smaller than the element: the image minus its opening.
    cv::morphologyEx(grey, work, cv::MORPH_TOPHAT, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    // Scaling by 255 / 50 = 5.1 with saturation: a top-hat of 10 becomes 51, and 50 or more
    // becomes 255.
    work.convertTo(grey, CV_8U, 255.0 / 50, 0.0);
    // The compression table is wrapped without copying; BuildCompressionTable fills it during
    // registration, before any run or check.
    cv::LUT(grey, cv::Mat(1, 256, CV_8UC1, tableauvert::compressionTable), grey);
    work = grey.clone();
    // Only pixels where grey is below 48 get 48 added in work; for example, grey 20 gives green 68
    // with blue and red at 20, while grey 100 leaves all three at 100.
    cv::add(grey, cv::Scalar(48), work, grey < 48);
    // Blue and red take the grey plane and green takes the raised one.
    cv::merge(std::vector<cv::Mat>{grey, work, grey}, output);
}

// Nagao as a plain separable form: planes of Y, Y^2, C1 and C2; vertical sums of 3 and 5 rows
// and horizontal sums of 3 and 5 columns; each wedge is a 5-run two away, a 3-run next to the
// pixel and the pixel; each square three vertical 3-runs side by side.
struct SeparableNagao {
    static constexpr int kPlanes = 4;
    // Each of the five arrays holds one vector per plane: the values, the 3 and 5 vertical sums,
    // and the 3 and 5 horizontal sums.
    std::vector<std::int32_t> plane[kPlanes], v3[kPlanes], v5[kPlanes], h3[kPlanes], h5[kPlanes];

    void Run(const Board& s, Board& d) {
        const int w = s.width, h = s.height;
        const size_t n = static_cast<size_t>(w) * h;
        for (int k = 0; k < kPlanes; ++k) {
            plane[k].resize(n);
            // Zero-filled, so sums for rows and columns that the loops below never compute stay
            // zero.
            v3[k].assign(n, 0);
            v5[k].assign(n, 0);
            h3[k].assign(n, 0);
            h5[k].assign(n, 0);
        }
        for (int y = 0; y < h; ++y) {
            const unsigned char* p = s.bytes.data() + static_cast<size_t>(y) * s.step;
            for (int x = 0; x < w; ++x, p += 3) {
                const size_t i = static_cast<size_t>(y) * w + x;
                // Y = (R + 2G + B) >> 2; each colour difference is shifted by 255 and halved into
                // 0 to 255.
                const int yy = (p[2] + 2 * p[1] + p[0]) >> 2;
                plane[0][i] = yy;
                // Y squared is at most 65025, so a sum of nine fits comfortably in 32 bits.
                plane[1][i] = yy * yy;
                plane[2][i] = (p[0] - p[1] + 255) >> 1;
                plane[3][i] = (p[2] - p[1] + 255) >> 1;
            }
        }
        for (int k = 0; k < kPlanes; ++k) {
            const std::int32_t* a = plane[k].data();
            // 3-runs on rows 1 to h - 2 (the squares above and below reach them), 5-runs on 2 to h - 3.
            for (int y = 1; y < h - 1; ++y)
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    v3[k][i] = a[i - w] + a[i] + a[i + w];
                    // A 5-run needs rows y - 2 to y + 2, hence the narrower range.
                    if (y >= 2 && y < h - 2) v5[k][i] = v3[k][i] + a[i - 2 * w] + a[i + 2 * w];
                }
            for (int y = 0; y < h; ++y)
                for (int x = 2; x < w - 2; ++x) {
                    const size_t i = static_cast<size_t>(y) * w + x;
                    h3[k][i] = a[i - 1] + a[i] + a[i + 1];
                    h5[k][i] = h3[k][i] + a[i - 2] + a[i + 2];
                }
        }
        auto limit = [](int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); };
        auto put = [&](unsigned char* q, int yy, int c1, int c2) {
            // The inverse of the plane transform: a grey pixel of 100 gives Y = 100 and both
            // differences 127, and g = (200 - 254 + 255) >> 1 = 100.
            const int g = std::clamp((2 * yy - c1 - c2 + 255) >> 1, 0, 255);
            q[0] = limit(g + 2 * c1 - 255);
            q[1] = static_cast<unsigned char>(g);
            q[2] = limit(g + 2 * c2 - 255);
        };
        for (int y = 0; y < h; ++y) {
            unsigned char* q = d.bytes.data() + static_cast<size_t>(y) * d.step;
            for (int x = 0; x < w; ++x, q += 3) {
                const size_t i = static_cast<size_t>(y) * w + x;
                // The two-pixel border has no full windows, so its pixels are rebuilt from their
                // own planes.
                if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                    put(q, plane[0][i], plane[2][i], plane[3][i]);
                    continue;
                }
                // Each entry is {first index, second index, kind}: kind 0 uses the vertical 5-run
                // two columns away and the 3-run beside the pixel, kind 1 the same across rows,
                // and kind 2 a 3 x 3 square centred on a diagonal neighbour or the pixel. Four
                // wedges and five squares, nine samples each.
                const size_t at[9][3] = {
                    {i - 2, i - 1, 0}, {i - 2 * static_cast<size_t>(w), i - w, 1}, {i + 2, i + 1, 0},
                    {i + 2 * static_cast<size_t>(w), i + w, 1}, {i - w - 1, 0, 2}, {i - w + 1, 0, 2},
                    {i + w - 1, 0, 2}, {i + w + 1, 0, 2}, {i, 0, 2}};
                std::int32_t best[kPlanes] = {};
                std::int64_t bestD = -1;
                for (const auto& a : at) {
                    std::int32_t sum[kPlanes];
                    for (int k = 0; k < kPlanes; ++k) {
                        if (a[2] == 0) sum[k] = v5[k][a[0]] + v3[k][a[1]] + plane[k][i];       // wedge across columns
                        else if (a[2] == 1) sum[k] = h5[k][a[0]] + h3[k][a[1]] + plane[k][i];  // wedge across rows
                        else sum[k] = v3[k][a[0] - 1] + v3[k][a[0]] + v3[k][a[0] + 1];        // square
                    }
                    // 9 * sum of squares minus the square of the sum is 81 times the variance of
                    // the nine samples; the strict < keeps the earlier window on ties.
                    const std::int64_t dd = 9LL * sum[1] - std::int64_t{sum[0]} * sum[0];
                    if (bestD < 0 || dd < bestD) {
                        bestD = dd;
                        std::copy(sum, sum + kPlanes, best);
                    }
                }
                // Integer division by nine truncates the window's mean.
                put(q, best[0] / 9, best[2] / 9, best[3] / 9);
            }
        }
    }
};

// One static instance, so its vectors keep their capacity from run to run and the later resize and
// assign calls do not reallocate.
SeparableNagao& Separable() {
    static SeparableNagao s;
    return s;
}

const bool registered = [] {
    // Tables as the plug-ins have them once loaded.
    for (int i = 0; i < 256; ++i) {
        // Namespace-scope statics in one file initialise in order, so these tables are filled
        // before the check below runs.
        faussescouleurs::tables.blue[i] = static_cast<unsigned char>(255 - i);
        faussescouleurs::tables.green[i] = static_cast<unsigned char>(i / 2);
        faussescouleurs::tables.red[i] = static_cast<unsigned char>(i);
    }
    tableauvert::BuildCompressionTable();

    // Four pairs at two sizes each, eight registrations.
    Pair("FausseCouleurs/formula loop",
         [](const Board& s, Board& d) {
             faussescouleurs::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50);
         },
         FalseColoursLoop);
    Pair("Contours/OpenCV calls",
         [](const Board& s, Board& d) {
             contours::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50);
         },
         ContoursCalls);
    Pair("TableauVert/OpenCV calls",
         [](const Board& s, Board& d) {
             tableauvert::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50);
         },
         GreenBoardCalls);
    Pair("Nagao/separable windows",
         [](const Board& s, Board& d) { nagao::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height); },
         [](const Board& s, Board& d) { Separable().Run(s, d); });
    return true;
}();

// The references must compute what the plug-ins compute, or the ratios mean nothing.
const bool checked = [] {
    // The check runs at static initialisation on the 1920 x 1080 source and aborts the program if
    // any reference differs from its plug-in.
    Board a, b;
    struct Check {
        const char* name;
        Process ours, reference;
    };
    const Check checks[] = {
        {"false colours",
         [](const Board& s, Board& d) { faussescouleurs::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50); },
         FalseColoursLoop},
        {"contours",
         [](const Board& s, Board& d) { contours::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50); },
         ContoursCalls},
        {"green board",
         [](const Board& s, Board& d) { tableauvert::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height, 50); },
         GreenBoardCalls},
        {"Nagao",
         [](const Board& s, Board& d) { nagao::Process(s.bytes.data(), s.step, d.bytes.data(), d.step, s.width, s.height); },
         [](const Board& s, Board& d) { Separable().Run(s, d); }},
    };
    for (const Check& c : checks) {
        c.ours(Source(), a);
        c.reference(Source(), b);
        // Vector equality compares every byte, row padding included.
        if (a.bytes != b.bytes) {
            std::fprintf(stderr, "bench_plugins: the %s reference differs from the plug-in\n", c.name);
            std::abort();
        }
    }
    return true;
}();

}  // namespace
