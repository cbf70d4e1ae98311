#include "viewer/pipeline/rendu.h"

#include <cstring>

void construireTable(std::uint8_t* table, std::int32_t lumiere, float contraste, std::uint8_t inversion)
{
    for (int i = 0; i < 256; ++i) {
        const std::int64_t x = inversion ? std::int64_t{lumiere} + 127 - i : std::int64_t{lumiere} + i - 128;
        // Extended precision with the contrast as stored, so that e.g. 12 * 10 + 128 stays 248.
        const long double v = static_cast<long double>(x) * static_cast<long double>(contraste) + 128.0L;
        // Written so that a NaN lands on 0; truncation toward zero equals clamping below 1.
        if (!(v > 0.0L))
            table[i] = 0;
        else if (v >= 255.0L)
            table[i] = 255;
        else
            table[i] = static_cast<std::uint8_t>(v);
    }
}

void couleurEnBgr(std::uint8_t* destination, std::uint32_t colour)
{
    destination[0] = static_cast<std::uint8_t>(colour >> 16);
    destination[1] = static_cast<std::uint8_t>(colour >> 8);
    destination[2] = static_cast<std::uint8_t>(colour);
}

void construirePalette(std::uint8_t* palette, std::uint32_t colourA, std::uint32_t colourB)
{
    std::uint8_t a[3];
    std::uint8_t b[3];
    couleurEnBgr(a, colourA);
    couleurEnBgr(b, colourB);
    for (int i = 0; i < 128; ++i) {
        // i^2 / 16384 in single precision: entries 127 and 128 stop just short of mid-grey.
        const float t = static_cast<float>(i * i) * 6.103515625e-05f;
        for (int c = 0; c < 3; ++c) {
            const float ac = a[c];
            const float bc = b[c];
            palette[3 * i + c] = static_cast<std::uint8_t>(ac + (127.0f - ac) * t);
            palette[3 * (255 - i) + c] = static_cast<std::uint8_t>(bc + (127.0f - bc) * t);
        }
    }
}

void renduCouleur(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width, int height,
                  const std::uint8_t* table)
{
    const std::int64_t bytes = 3 * std::int64_t{width};
    // The neutral table (brightness 0, contrast 1, no inversion) leaves every byte as it is.
    bool neutral = true;
    for (int i = 0; i < 256 && neutral; ++i)
        neutral = table[i] == i;
    if (neutral) {
        if (width > 0)
            for (int y = 0; y < height; ++y)
                std::memcpy(destination + y * step, source + y * step, static_cast<std::size_t>(bytes));
        return;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source + y * step;
        std::uint8_t* d = destination + y * step;
        std::int64_t i = 0;
        // Four bytes a load and a store; the row's last bytes one by one.
        for (; i + 4 <= bytes; i += 4) {
            std::uint8_t in[4];
            std::memcpy(in, s + i, 4);
            const std::uint8_t out[4] = {table[in[0]], table[in[1]], table[in[2]], table[in[3]]};
            std::memcpy(d + i, out, 4);
        }
        for (; i < bytes; ++i)
            d[i] = table[s[i]];
    }
}

namespace {

// Writes grey-level pixels through a table of 256 blue-green-red entries, each padded to four
// bytes so that one 4-byte store writes a pixel; its fourth byte lands on the next pixel, which
// is written after it, and the row's last pixel is written with three bytes.
void renduParEntrees(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width,
                     int height, const std::uint32_t* entries)
{
    if (width <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = source + y * step;
        std::uint8_t* d = destination + y * step;
        for (int x = 0; x < width - 1; ++x, s += 3, d += 3) {
            // (blue + 2 green + red) / 4: at most 1020 >> 2 = 255.
            const std::uint32_t e = entries[(s[0] + 2 * s[1] + s[2]) >> 2];
            std::memcpy(d, &e, 4);
        }
        const std::uint32_t e = entries[(s[0] + 2 * s[1] + s[2]) >> 2];
        std::memcpy(d, &e, 3);
    }
}

std::uint32_t entree(std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    const std::uint8_t bytes[4] = {blue, green, red, 0};
    std::uint32_t e = 0;
    std::memcpy(&e, bytes, 4);
    return e;
}

} // namespace

void renduNoirBlanc(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width,
                    int height, const std::uint8_t* table)
{
    std::uint32_t entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = entree(table[i], table[i], table[i]);
    renduParEntrees(source, destination, step, width, height, entries);
}

void renduFaussesCouleurs(const std::uint8_t* source, std::uint8_t* destination, std::int64_t step, int width,
                          int height, const std::uint8_t* table, std::uint32_t colourA, std::uint32_t colourB)
{
    std::uint8_t palette[768];
    construirePalette(palette, colourA, colourB);
    // palette[table[L]] for every L, once per frame.
    std::uint32_t entries[256];
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* p = palette + 3 * table[i];
        entries[i] = entree(p[0], p[1], p[2]);
    }
    renduParEntrees(source, destination, step, width, height, entries);
}
