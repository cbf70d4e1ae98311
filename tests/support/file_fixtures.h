// Helpers of the file tests: a private folder removed afterwards, position-encoded pictures,
// small files written byte by byte, PDF documents made here, and stand-in programs.
#pragma once

#include "tests/support/leftover_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap/Bitmap24.h"

namespace testfiles {

// A fresh folder under /tmp, removed with everything in it afterwards.
struct TempDir {
    std::string path;  // with a trailing '/'

    TempDir() { Make(); }

    // A folder shared with a death test's child, which runs the whole test again in a process of
    // its own: the parent makes the folder and names it in the environment variable `variable`;
    // the child takes the folder named there and leaves its removal to the parent. So the child
    // leaves no folder behind, and the parent sees what the child wrote.
    explicit TempDir(const char* variable) {
        if (const char* inherited = std::getenv(variable); inherited != nullptr && *inherited != '\0') {
            path = inherited;
            owned_ = false;
            return;
        }
        Make();
        if (!path.empty() && ::setenv(variable, path.c_str(), 1) == 0) variable_ = variable;
    }
    ~TempDir() {
        if (!variable_.empty()) ::unsetenv(variable_.c_str());
        std::error_code ignored;
        if (owned_ && !path.empty()) {
            std::filesystem::remove_all(path, ignored);
            ovtest::Leftovers().forgetFolder(path.substr(0, path.size() - 1));
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return path + name; }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    // Removed by the test's leftover guard when the test is interrupted.
    void Make() {
        const std::string made = ovtest::MakeTempFolder("/tmp/ov-files-XXXXXX");
        path = made.empty() ? std::string() : made + "/";
    }

    bool owned_ = true;
    std::string variable_;
};

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void WriteScript(const std::string& file, const std::string& body) {
    WriteBytes(file, "#!/bin/sh\n" + body);
    ::chmod(file.c_str(), 0755);
}

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Each pixel says where it is: blue = x, green = y counted from the first row in memory
// (the bottom of the picture), red = x + y (all modulo 256).
inline void FillPositions(TBitmap24& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::uint8_t* p = b.row(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x + y);
        }
}

// A smooth picture (JPEG keeps it within a few levels): gentle horizontal and vertical ramps,
// at most 2 levels a pixel whatever the size.
inline void FillRamps(TBitmap24& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            std::uint8_t* p = b.row(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(40 + x * 160 / (b.width() > 80 ? b.width() : 80));
            p[1] = static_cast<std::uint8_t>(40 + y * 160 / (b.height() > 80 ? b.height() : 80));
            p[2] = static_cast<std::uint8_t>(200 - (x + y) * 80 / (b.width() + b.height() > 80 ? b.width() + b.height() : 80));
        }
}

// Largest difference of any byte of two pictures' pixels; -1 when the sizes differ.
inline int MaxDifference(const TBitmap24& a, const TBitmap24& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width() * 3; ++i) {
            const int d = std::abs(a.row(y)[i] - b.row(y)[i]);
            if (d > most) most = d;
        }
    return most;
}

inline void Put16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// File and info headers of a bitmap file (headerSize 40, 108 or 124); the caller appends the
// `extra` bytes of palette or masks, then the pixels.
inline std::string BmpHeaders(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
                              std::uint32_t headerSize, std::uint32_t extra, std::uint32_t colours = 0) {
    std::string s(14 + headerSize, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 10, static_cast<std::uint32_t>(14 + headerSize + extra));
    Put32(s, 14, headerSize);
    Put32(s, 18, static_cast<std::uint32_t>(width));
    Put32(s, 22, static_cast<std::uint32_t>(height));
    Put16(s, 26, 1);
    Put16(s, 28, static_cast<std::uint32_t>(bits));
    Put32(s, 30, compression);
    Put32(s, 46, colours);
    return s;
}

// A 24-bit bitmap file of 64 x 48 pixels, each pixel telling where it lies: blue 4 x, green
// 5 y, red 0x40.
inline std::string SmallBitmapFile() {
    constexpr int kWidth = 64, kHeight = 48, kRowStep = kWidth * 3;
    std::string file = BmpHeaders(kWidth, kHeight, 24, 0, 40, 0);
    Put32(file, 2, static_cast<std::uint32_t>(file.size() + kRowStep * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            file.push_back(static_cast<char>(x * 4));
            file.push_back(static_cast<char>(y * 5));
            file.push_back('\x40');
        }
    return file;
}

// A 24-bit bitmap file of width x height pixels, all of one colour.
inline std::string ColourBitmapFile(int width, int height, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    const int rowStep = (width * 3 + 3) / 4 * 4;
    std::string file = BmpHeaders(width, height, 24, 0, 40, 0);
    Put32(file, 2, static_cast<std::uint32_t>(file.size()) + static_cast<std::uint32_t>(rowStep * height));
    std::string row;
    for (int x = 0; x < width; ++x) row += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
    row.resize(static_cast<std::size_t>(rowStep), '\0');
    for (int y = 0; y < height; ++y) file += row;
    return file;
}

// The first bytes of a JPEG file: the start of image and a JFIF segment. A decoder then looks
// for the next marker, through everything that follows.
inline std::string JfifHead() {
    return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
}

// A file of `size` bytes beginning with `head`, the rest zeros that take no room (sparse).
inline void WriteSparse(const std::string& file, const std::string& head, std::uintmax_t size) {
    WriteBytes(file, head);
    std::filesystem::resize_file(file, size);
}

// The body of a stand-in image converter for the document pages: it answers the start-up probe;
// asked for page n of a document D, it appends the line "<D's file name> <n>" to the file named
// by OV_TEST_LOG, then, when the file "D.n.sleep" exists, removes it, sleeps the seconds it
// holds and makes the file "D.n.slept"; waits as long as the file "D.n.hold" exists; and writes
// the bitmap "D.n.bmp" as the page.
inline std::string PagesStandIn() {
    return "[ \"$1\" = -version ] && exit 0\n"
           "link=${3#*:}\n"
           "page=${link##*\\[}\n"
           "page=${page%]}\n"
           "document=$(readlink \"${link%\\[*}\")\n"
           "echo \"${document##*/} $page\" >> \"$OV_TEST_LOG\"\n"
           "if [ -e \"$document.$page.sleep\" ]; then\n"
           "  seconds=$(cat \"$document.$page.sleep\")\n"
           "  rm -f \"$document.$page.sleep\"\n"
           "  sleep \"$seconds\"\n"
           "  : > \"$document.$page.slept\"\n"
           "fi\n"
           "while [ -e \"$document.$page.hold\" ]; do sleep 0.01; done\n"
           "exec cp \"$document.$page.bmp\" \"${8#bmp:}\"\n";
}

// A PDF of one page per colour (r, g, b in 0..1), each page a 144 x 72 point sheet whose lower
// half has that colour and whose upper half is white. Cross-reference offsets are exact, so strict readers take it.
inline std::string MakePdf(const std::vector<std::array<double, 3>>& colours) {
    std::vector<std::string> objects;
    const std::size_t n = colours.size();
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (std::size_t i = 0; i < n; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R /Resources << >> >>");
        char fill[128];
        // The lower half in the page's colour, the upper half white: a page read upside down shows.
        std::snprintf(fill, sizeof fill, "%.3f %.3f %.3f rg 0 0 144 36 re f 1 1 1 rg 0 36 144 36 re f\n",
                      colours[i][0], colours[i][1], colours[i][2]);
        const std::string stream = fill;
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace testfiles
