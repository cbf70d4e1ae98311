// The display step of one frame (region, scale, back buffer, screen pixels handed to the toolkit
// without a further copy) against the library's resize alone on the same region.
#include "include/ov/frame.h"
#include <QImage>

#include <cstdint>
#include <vector>

#include "viewer/display/composition.h"
#include "viewer/display/region_of_interest.h"
#include "enhance/ovdll.h"
#include "bench/ratio.h"

namespace {

struct Scene {
    int frameWidth, frameHeight, clientWidth, clientHeight;
    std::vector<unsigned char> frame;
    std::vector<unsigned char> back;
    QImage screen;
    ovdisplay::Region region;

    Scene(int fw, int fh, int cw, int ch)
        : frameWidth(fw), frameHeight(fh), clientWidth(cw), clientHeight(ch),
          frame(static_cast<size_t>(static_cast<int>(ov::frameRowStep(fw))) * (fh + 1)),
          back(static_cast<size_t>(static_cast<int>(ov::frameRowStep(cw))) * ch),
          screen(cw, ch, QImage::Format_RGB32) {
        unsigned seed = 7;
        // The random fill covers every byte of the frame buffer, including row padding and the
        // extra row.
        for (auto& b : frame) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
        // The region starts centred on the frame.
        region.centreX = fw / 2;
        region.centreY = fh / 2;
    }

    ovdisplay::Image24 frameImage() { return {frame.data(), frameWidth, frameHeight, static_cast<int>(ov::frameRowStep(frameWidth))}; }
    ovdisplay::Image24 backImage() { return {back.data(), clientWidth, clientHeight, static_cast<int>(ov::frameRowStep(clientWidth))}; }
};

// The same mode value goes to both sides so they resample the same way.
constexpr int kLinear = 2;

void RegisterScene(const char* name, int fw, int fh, int cw, int ch) {
    ovbench::RegisterPair(
        name,
        [=](benchmark::State& state) {
            Scene s(fw, fh, cw, ch);
            for (auto _ : state) {
                // The measured side recomputes region and scale on every iteration, as a display
                // step does; the reference computes them once before its loop and times only the
                // resize.
                ovdisplay::calculerRegion(s.region, 1.0f, cw, ch, fw, fh);
                const ovdisplay::Echelle e = ovdisplay::calculerEchelle(1.0f, cw, ch, fw, fh);
                ovdisplay::Image24 frame = s.frameImage();
                ovdisplay::Image24 back = s.backImage();
                ovdisplay::composerTampon(frame, back, s.region.roi, e, kLinear, &OvResize);
                // The screen stride is given in 32-bit pixels, not bytes.
                ovdisplay::versEcran(back, reinterpret_cast<std::uint32_t*>(s.screen.bits()),
                                     s.screen.bytesPerLine() / 4);
                benchmark::DoNotOptimize(s.screen.constBits());
            }
        },
        [=](benchmark::State& state) {
            Scene s(fw, fh, cw, ch);
            ovdisplay::calculerRegion(s.region, 1.0f, cw, ch, fw, fh);
            const ovdisplay::Echelle e = ovdisplay::calculerEchelle(1.0f, cw, ch, fw, fh);
            const ov::Rect r = s.region.roi;
            for (auto _ : state) {
                // The reference resizes the same region of interest with the same scale on both
                // axes into the same back buffer.
                OvResize(s.frame.data(), fw, fh, static_cast<int>(ov::frameRowStep(fw)), r.left, r.top, r.right, r.bottom,
                         s.back.data(), static_cast<int>(ov::frameRowStep(cw)), cw, ch, e.s, e.s, kLinear);
                benchmark::DoNotOptimize(s.back.data());
            }
        });
}

const bool registered = [] {
    // One scene maps the frame one to one onto the window; the other scales a 720 x 576 frame up
    // to a 1920 x 1080 window.
    RegisterScene("display/frame1920x1080_window1920x1080", 1920, 1080, 1920, 1080);
    RegisterScene("display/frame720x576_window1920x1080", 720, 576, 1920, 1080);
    return true;
}();

}  // namespace
