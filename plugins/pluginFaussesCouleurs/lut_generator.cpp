// Writes the five colour tables of the false-colour plug-in into the folder given as the only
// argument, in the table file format: a header line of four words, then 256 lines
// "index red green blue". Run at build time; the ramps are formulas of this file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Rgb {
    double r, g, b;  // 0 to 1
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Hue from violet (0) through blue, cyan, green and yellow to red (255), full brightness.
Rgb Spectrum(double t) {
    const double h = (1.0 - t) * 270.0 / 60.0;  // sector of the colour circle, 4.5 (violet) to 0 (red)
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    switch (sector) {
    case 0: return {1.0, f, 0.0};        // red to yellow
    case 1: return {1.0 - f, 1.0, 0.0};  // yellow to green
    case 2: return {0.0, 1.0, f};        // green to cyan
    case 3: return {0.0, 1.0 - f, 1.0};  // cyan to blue
    default: return {f, 0.0, 1.0};       // blue to violet
    }
}

// Black, red, yellow, white.
Rgb Fire(double t) { return {Clamp01(3.0 * t), Clamp01(3.0 * t - 1.0), Clamp01(3.0 * t - 2.0)}; }

// Dark blue, blue, cyan, yellow, red, dark red.
Rgb Jet(double t) {
    return {Clamp01(1.5 - std::fabs(4.0 * t - 3.0)), Clamp01(1.5 - std::fabs(4.0 * t - 2.0)),
            Clamp01(1.5 - std::fabs(4.0 * t - 1.0))};
}

// Red to yellow.
Rgb Autumn(double t) { return {1.0, t, 0.0}; }

// Black to a light copper.
Rgb Copper(double t) { return {Clamp01(1.25 * t), 0.7812 * t, 0.4975 * t}; }

int Byte(double v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0)); }

bool Write(const std::string& path, const std::function<Rgb(double)>& ramp) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(file, "index red green blue\n");
    for (int i = 0; i < 256; ++i) {
        const Rgb c = ramp(i / 255.0);
        std::fprintf(file, "%d %d %d %d\n", i, Byte(c.r), Byte(c.g), Byte(c.b));
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = Write(folder + "LUT_spectrum.txt", Spectrum);
    ok = Write(folder + "LUT_fire.txt", Fire) && ok;
    ok = Write(folder + "LUT_jet.txt", Jet) && ok;
    ok = Write(folder + "LUT_autumn.txt", Autumn) && ok;
    ok = Write(folder + "LUT_copper.txt", Copper) && ok;
    return ok ? 0 : 1;
}
