// Status tables: every check in its documented order, and nothing written when one fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <functional>
#include <vector>

#include "tests/enhance/primitives/image_fixture.h"
#include "enhance/primitives/primitives.h"

namespace {

using ovtest::kMarker;
using u8 = unsigned char;

// A source of 40 x 12 pixels at most (step 128) with room for a two-pixel margin, and a
// marker-filled destination of the same shape.
struct Images {
    // Both buffers hold 16 rows of 192 bytes. The source is filled with 50 so any primitive that
    // reads it sees defined bytes, and the destination is filled with the marker so that even one
    // written byte can be detected.
    Images() : src(64 * 3 * 16, 50), dst(64 * 3 * 16, kMarker) {}
    // The offset also puts the origin two rows down, so a 40 x 12 region with a two-pixel border
    // on every side fits inside the buffer: rows 0 to 15, and bytes 0 to 131 of each row.
    const u8* s() const { return src.data() + 2 * 192 + 6; }  // two pixels in, step 192
    u8* d() { return dst.data(); }
    // True only when every destination byte still equals the marker, so a write that happens to
    // store the marker value goes unseen.
    bool untouched() const {
        for (u8 b : dst)
            if (b != kMarker) return false;
        return true;
    }
    std::vector<u8> src, dst;
};

// One row of a status table: a label printed on failure, the status the call must return, and the
// call itself.
struct Row {
    const char* what;
    int expected;
    // Receives a freshly built Images, so the call may write freely without affecting later rows.
    std::function<int(Images&)> call;
};

// Each row runs on its own Images. A failing status must leave the whole destination at the
// marker, and a success must have changed at least one byte of it.
void RunTable(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        Images im;
        EXPECT_EQ(r.call(im), r.expected) << r.what;
        if (r.expected != ov::kOk) EXPECT_TRUE(im.untouched()) << r.what << ": destination written";
        else EXPECT_FALSE(im.untouched()) << r.what << ": nothing written";
    }
}

// Matches the 192-byte rows of Images.
constexpr int S = 192;  // row step of both images

// Rows labelled "before" pass two faults at once, so the returned code shows which check runs
// first. Null (-8) comes before size (-6), which comes before step (-14).
TEST(Status, Copies) {
    for (auto copy : {ov::CopyImage, ov::CopyPlane}) {
        // Bytes per pixel fix the smallest valid step: 3 * 40 = 120 for the image and 40 for the
        // plane. The step rows go one byte under that minimum.
        const int bpp = copy == ov::CopyImage ? 3 : 1;
        RunTable({
            {"ok", 0, [&](Images& m) { return copy(m.s(), S, m.d(), S, 40, 12); }},
            {"null source before size", -8, [&](Images& m) { return copy(nullptr, S, m.d(), S, 0, 12); }},
            {"null destination", -8, [&](Images& m) { return copy(m.s(), S, nullptr, S, 40, 12); }},
            {"zero width before step", -6, [&](Images& m) { return copy(m.s(), 0, m.d(), S, 0, 12); }},
            {"negative height", -6, [&](Images& m) { return copy(m.s(), S, m.d(), S, 40, -1); }},
            {"zero source step", -14, [&](Images& m) { return copy(m.s(), 0, m.d(), S, 40, 12); }},
            {"destination step below the row", -14, [&](Images& m) { return copy(m.s(), S, m.d(), bpp * 40 - 1, 40, 12); }},
            {"source step below the row", -14, [&](Images& m) { return copy(m.s(), bpp * 40 - 1, m.d(), S, 40, 12); }},
        });
    }
}

// The arguments after the size are mask width, mask height and anchor x, y. Checks run null, size,
// step, mask (-33), then anchor (-34). A mask must be positive and odd in both directions, and an
// anchor must lie from 0 to the mask size minus one, so 3 and -1 are refused.
TEST(Status, Medians) {
    for (auto median : {ov::MedianImage, ov::MedianPlane}) {
        RunTable({
            {"ok", 0, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 3, 3, 1, 1); }},
            {"null before size", -8, [&](Images& m) { return median(m.s(), S, nullptr, S, 0, 10, 3, 3, 1, 1); }},
            {"size before step", -6, [&](Images& m) { return median(m.s(), 0, m.d(), S, 30, 0, 3, 3, 1, 1); }},
            {"step before mask", -14, [&](Images& m) { return median(m.s(), S, m.d(), -5, 30, 10, 4, 3, 1, 1); }},
            {"even mask width", -33, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 4, 3, 1, 1); }},
            {"even mask height, bad anchor", -33, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 3, 2, 9, 1); }},
            {"zero mask", -33, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 0, 3, 0, 1); }},
            {"negative odd mask", -33, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, -3, 3, 0, 1); }},
            {"anchor x = mask width", -34, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 3, 3, 3, 1); }},
            {"negative anchor y", -34, [&](Images& m) { return median(m.s(), S, m.d(), S, 30, 10, 3, 3, 1, -1); }},
        });
    }
}

// A window of more than INT_MAX samples cannot be counted by the kernels: it is refused before
// any sample is read, over a (mapped, never touched) source large enough for it.
TEST(Status, MedianWindowBeyondTheCount) {
    struct Mask {
        int width, height;
    };
    // Both windows are odd and anchor 0, 0 is valid for them, so only their sample count can be
    // refused. 46341 * 46341 = 2147488281 and 3 * 715827883 = 2147483649, each just above INT_MAX
    // (2147483647).
    const Mask masks[] = {{46341, 46341}, {3, 715827883}};
    for (const Mask& mask : masks) {
        // Three channels select MedianImage and one selects MedianPlane. The step is one mask row
        // of that many bytes.
        for (const int cs : {3, 1}) {
            // Kept in 64 bits so that step * height, up to about 6.4 billion bytes, is computed
            // without int overflow.
            const std::int64_t step = std::int64_t{mask.width} * cs;
            const auto bytes = static_cast<std::size_t>(step * mask.height);
            // The mapping is read-only, anonymous and MAP_NORESERVE, so gigabytes of address space
            // are mapped without reserving memory. The call is expected to return before it
            // touches any page.
            void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            ASSERT_NE(mapped, MAP_FAILED);
            // A 1 x 1 output with a 3-byte step; its first byte shows whether anything was
            // written.
            u8 dst[3] = {kMarker, kMarker, kMarker};
            auto median = cs == 3 ? ov::MedianImage : ov::MedianPlane;
            EXPECT_EQ(median(static_cast<const u8*>(mapped), static_cast<int>(step), dst, 3, 1, 1, mask.width,
                             mask.height, 0, 0),
                      ov::kErrMask)
                << mask.width << " x " << mask.height << ", " << cs << " channel(s)";
            EXPECT_EQ(dst[0], kMarker);
            ::munmap(mapped, bytes);
        }
    }
}

// Mask codes 33 and 55 are accepted, while 44 and 3 are refused with -33. The null, size and step
// rows use 44 to show those checks run before the mask check. A width of -30 beats a zero step,
// and 89 is one byte under 3 * 30.
TEST(Status, ColourMedian) {
    RunTable({
        {"ok 33", 0, [](Images& m) { return ov::ColourMedian(m.s(), S, m.d(), S, 30, 10, 33); }},
        {"ok 55", 0, [](Images& m) { return ov::ColourMedian(m.s(), S, m.d(), S, 30, 10, 55); }},
        {"null", -8, [](Images& m) { return ov::ColourMedian(nullptr, S, m.d(), S, 30, 10, 44); }},
        {"size", -6, [](Images& m) { return ov::ColourMedian(m.s(), S, m.d(), 0, -30, 10, 44); }},
        {"step", -14, [](Images& m) { return ov::ColourMedian(m.s(), 89, m.d(), S, 30, 10, 44); }},
        {"mask 44", -33, [](Images& m) { return ov::ColourMedian(m.s(), S, m.d(), S, 30, 10, 44); }},
        {"mask 3", -33, [](Images& m) { return ov::ColourMedian(m.s(), S, m.d(), S, 30, 10, 3); }},
    });
}

// Unlike the copies, a zero step is reported before a zero width. The row-length rules use their
// own code, -37: the source step needs at least 3 w + 6 (126 for 40 pixels) and the destination
// step at least 3 w (120).
TEST(Status, Morphology) {
    for (auto morph : {ov::Dilate3x3, ov::Erode3x3}) {
        RunTable({
            {"ok", 0, [&](Images& m) { return morph(m.s(), S, m.d(), S, 40, 10); }},
            {"ok, source step exactly 3 w + 6", 0, [&](Images& m) { return morph(m.s(), 126, m.d(), 120, 40, 10); }},
            {"null before step", -8, [&](Images& m) { return morph(m.s(), 0, nullptr, S, 40, 10); }},
            {"step before size", -14, [&](Images& m) { return morph(m.s(), S, m.d(), 0, 0, 10); }},
            {"size", -6, [&](Images& m) { return morph(m.s(), S, m.d(), S, 40, 0); }},
            {"source step 3 w + 5", -37, [&](Images& m) { return morph(m.s(), 125, m.d(), S, 40, 10); }},
            {"destination step 3 w - 1", -37, [&](Images& m) { return morph(m.s(), S, m.d(), 119, 40, 10); }},
        });
    }
}

TEST(Status, SharpenAndLaplace) {
    auto laplace33 = [](const u8* s, int ss, u8* d, int ds, int w, int h) { return ov::LaplaceImage(s, ss, d, ds, w, h, 33); };
    auto laplace55 = [](const u8* s, int ss, u8* d, int ds, int w, int h) { return ov::LaplaceImage(s, ss, d, ds, w, h, 55); };
    using Filter = std::function<int(const u8*, int, u8*, int, int, int)>;
    // The four filters share one signature, so each is wrapped in std::function and run against
    // the same table. The Laplace lambdas fix the mask code to 33 or 55.
    for (const Filter& filter : {Filter(ov::SharpenImage), Filter(ov::SharpenPlane), Filter(laplace33), Filter(laplace55)}) {
        RunTable({
            {"ok", 0, [&](Images& m) { return filter(m.s(), S, m.d(), S, 30, 10); }},
            {"null before size", -8, [&](Images& m) { return filter(nullptr, S, m.d(), S, 0, 10); }},
            {"size before step", -6, [&](Images& m) { return filter(m.s(), 0, m.d(), S, 30, -2); }},
            {"step", -14, [&](Images& m) { return filter(m.s(), S, m.d(), 0, 30, 10); }},
            {"source step below the row", -14, [&](Images& m) { return filter(m.s(), 29, m.d(), S, 30, 10); }},
        });
    }
    // Mask checks apply only to LaplaceImage. A step of -1 is reported before mask 44, and the
    // masks 44 and 0 are refused with -33.
    RunTable({
        {"step before mask", -14, [](Images& m) { return ov::LaplaceImage(m.s(), -1, m.d(), S, 30, 10, 44); }},
        {"mask 44", -33, [](Images& m) { return ov::LaplaceImage(m.s(), S, m.d(), S, 30, 10, 44); }},
        {"mask 0", -33, [](Images& m) { return ov::LaplaceImage(m.s(), S, m.d(), S, 30, 10, 0); }},
    });
}

// The arguments after the size are mask width, height and anchor x, y. Unlike the medians, an even
// mask such as 4 x 2 with anchor 3, 0 is accepted. The order is null, step, size, mask, anchor,
// and an anchor y of 5 equal to the mask height of 5 is refused.
TEST(Status, BoxMean) {
    RunTable({
        {"ok", 0, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), S, 30, 10, 5, 5, 2, 2); }},
        {"ok, even mask", 0, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), S, 30, 10, 4, 2, 3, 0); }},
        {"null before step", -8, [](Images& m) { return ov::BoxMeanPlane(m.s(), 0, nullptr, S, 30, 10, 5, 5, 2, 2); }},
        {"step before size", -14, [](Images& m) { return ov::BoxMeanPlane(m.s(), 0, m.d(), S, 0, 10, 5, 5, 2, 2); }},
        {"size", -6, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), S, 30, 0, 5, 5, 2, 2); }},
        {"step below the width", -14, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), 29, 30, 10, 5, 5, 2, 2); }},
        {"mask before anchor", -33, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), S, 30, 10, 0, 5, 7, 2); }},
        {"anchor", -34, [](Images& m) { return ov::BoxMeanPlane(m.s(), S, m.d(), S, 30, 10, 5, 5, 2, 5); }},
    });
}

// The split and merge tables follow the null, size, step order. The three-channel side needs a
// step of 3 w (120), and each plane needs a step of w (40).
TEST(Status, ColourPlanes) {
    // The three planes lie in the destination at rows 0, 4 and 8, step 192.
    auto split = [](Images& m, const u8* s, int ss, int plane, int ps, int w, int h, int nullAt) {
        // Each 4-row plane at step S starts at row 0, 4 or 8, so a 40 x 4 split fills three
        // separate bands of the destination.
        u8* p[3] = {m.d(), m.d() + 4 * S, m.d() + 8 * S};
        // nullAt picks the one plane pointer to null, or none when it is negative.
        if (nullAt >= 0) p[nullAt] = nullptr;
        (void)plane;
        return ov::SplitYuvPlanes(s, ss, p[0], p[1], p[2], ps, w, h);
    };
    RunTable({
        {"split ok", 0, [&](Images& m) { return split(m, m.s(), S, 0, S, 40, 4, -1); }},
        {"split null source", -8, [&](Images& m) { return split(m, nullptr, S, 0, S, 40, 4, -1); }},
        {"split null y", -8, [&](Images& m) { return split(m, m.s(), S, 0, S, 40, 4, 0); }},
        {"split null u", -8, [&](Images& m) { return split(m, m.s(), S, 0, S, 40, 4, 1); }},
        {"split null v before size", -8, [&](Images& m) { return split(m, m.s(), S, 0, S, 0, 4, 2); }},
        {"split size before step", -6, [&](Images& m) { return split(m, m.s(), 0, 0, S, 40, 0, -1); }},
        {"split source step below 3 w", -14, [&](Images& m) { return split(m, m.s(), 119, 0, S, 40, 4, -1); }},
        {"split plane step below w", -14, [&](Images& m) { return split(m, m.s(), S, 0, 39, 40, 4, -1); }},
    });
    // Three 4-row planes of value 128 at step S are the merge input. They are only read, so every
    // row reuses them.
    const std::vector<u8> planes(3 * 4 * S, 128);
    const u8* y = planes.data();
    const u8* u = y + 4 * S;
    const u8* v = u + 4 * S;
    RunTable({
        {"merge ok", 0, [&](Images& m) { return ov::MergeYuvPlanes(y, u, v, S, m.d(), S, 40, 4); }},
        {"merge null v", -8, [&](Images& m) { return ov::MergeYuvPlanes(y, u, nullptr, S, m.d(), S, 40, 4); }},
        {"merge null destination", -8, [&](Images&) { return ov::MergeYuvPlanes(y, u, v, S, nullptr, S, 40, 4); }},
        {"merge size", -6, [&](Images& m) { return ov::MergeYuvPlanes(y, u, v, S, m.d(), S, -1, 4); }},
        {"merge plane step below w", -14, [&](Images& m) { return ov::MergeYuvPlanes(y, u, v, 39, m.d(), S, 40, 4); }},
        {"merge destination step below 3 w", -14, [&](Images& m) { return ov::MergeYuvPlanes(y, u, v, S, m.d(), 119, 40, 4); }},
    });
}

// Float steps count bytes: a float row of 40 needs 160, so 159 and 156 are refused. A step of 256
// is one 64-float row of the float buffer.
TEST(Status, FloatPrimitives) {
    auto toFloat = [](Images& m, const u8* s, int ss, int ds, int w, int h) {
        // The floats are written over the marker bytes of the destination.
        return ov::PlaneToFloat(s, ss, reinterpret_cast<float*>(m.d()), ds, w, h);
    };
    // A buffer of 64 * 16 floats of 1.5, read with a 256-byte step, which is 64 floats per row.
    std::vector<float> floats(64 * 16, 1.5f);
    RunTable({
        {"to float ok", 0, [&](Images& m) { return toFloat(m, m.s(), S, S, 40, 4); }},
        {"to float null", -8, [&](Images& m) { return toFloat(m, nullptr, S, S, 0, 4); }},
        {"to float size", -6, [&](Images& m) { return toFloat(m, m.s(), S, 0, 40, 0); }},
        {"to float step", -14, [&](Images& m) { return toFloat(m, m.s(), 0, S, 40, 4); }},
        {"to float destination step below 4 w", -14, [&](Images& m) { return toFloat(m, m.s(), S, 159, 40, 4); }},
        {"to plane ok", 0, [&](Images& m) { return ov::FloatToPlane(floats.data(), 256, m.d(), S, 40, 4, 1); }},
        {"to plane null", -8, [&](Images&) { return ov::FloatToPlane(floats.data(), 256, nullptr, S, 40, 4, 1); }},
        {"to plane size", -6, [&](Images& m) { return ov::FloatToPlane(floats.data(), 256, m.d(), S, 40, -4, 1); }},
        {"to plane source step below 4 w", -14, [&](Images& m) { return ov::FloatToPlane(floats.data(), 156, m.d(), S, 40, 4, 1); }},
        {"to plane step", -14, [&](Images& m) { return ov::FloatToPlane(floats.data(), 256, m.d(), -S, 40, 4, 1); }},
    });
    // The accumulator is the written buffer here.
    auto acc = [](Images& m, const u8* s, int ss, int as, int w, int h) {
        // Uses a weight of 0.5. The accumulator is the destination read as floats, so its step
        // also counts bytes.
        return ov::AccumulateWeighted(s, ss, reinterpret_cast<float*>(m.d()), as, w, h, 0.5f);
    };
    // A step of 2 with zero width gives -6, so size is checked before step. A step of 158 is both
    // under 4 w = 160 and not a multiple of 4, yet it gives -14, so the minimum is checked first.
    // A step of 162 passes the minimum and gets -108.
    RunTable({
        {"accumulate ok", 0, [&](Images& m) { return acc(m, m.s(), S, S, 40, 4); }},
        {"accumulate null", -8, [&](Images& m) { return acc(m, nullptr, S, S, 40, 4); }},
        {"accumulate size", -6, [&](Images& m) { return acc(m, m.s(), S, 2, 0, 4); }},
        {"accumulate source step below w", -14, [&](Images& m) { return acc(m, m.s(), 39, S, 40, 4); }},
        {"accumulate step below 4 w before multiple of 4", -14, [&](Images& m) { return acc(m, m.s(), S, 158, 40, 4); }},
        {"accumulator step not a multiple of 4", -108, [&](Images& m) { return acc(m, m.s(), S, 162, 40, 4); }},
    });
}

}  // namespace
