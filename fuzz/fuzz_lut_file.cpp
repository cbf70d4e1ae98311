// The false-colour plug-in's table files: any bytes change the tables exactly as a plain reading
// says (strtoll and strtoull on the whitespace-separated words): four header words, then up to
// 256 records "index red green blue", later records winning, an index outside 0 ... 255
// skipped, the first record that is not four numbers ending the reading, every other entry
// keeping its value.
//
// Input: the bytes of the file.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "plugins/pluginFaussesCouleurs/FaussesCouleurs.h"

namespace {

using faussescouleurs::ColourTables;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_lut_file: %s\n", what);
    std::abort();
}

const std::string& Folder() { return FuzzFolder("lut-file"); }

// A whole word as an integer of the C library (base 0: decimal, 0 octal, 0x hexadecimal, an
// optional sign). `exact` is false when it is beyond 64 bits, its value then unknown.
struct PlainNumber {
    bool number = false;
    bool exact = false;
    long long value = 0;          // when exact and within long long
    bool signedRange = false;     // value is valid
    unsigned long long low = 0;   // the value modulo 2^64, when exact
};

PlainNumber Plain(const std::string& word) {
    PlainNumber n;
    // strtoull accepts leading white space, which a word never holds, and a sign before "0x".
    if (word.empty()) return n;
    char* end = nullptr;
    errno = 0;
    const unsigned long long u = std::strtoull(word.c_str(), &end, 0);
    if (end != word.c_str() + word.size() || end == word.c_str()) return n;
    n.number = true;
    // strtoull takes "-N" as 2^64 - N and a magnitude beyond 64 bits as out of range.
    n.exact = errno != ERANGE;
    n.low = u;
    errno = 0;
    n.value = std::strtoll(word.c_str(), nullptr, 0);
    n.signedRange = errno != ERANGE;
    return n;
}

void Fill(ColourTables& t) {
    for (int i = 0; i < 256; ++i) {
        t.red[i] = static_cast<unsigned char>(i * 3 + 1);
        t.green[i] = static_cast<unsigned char>(i * 5 + 2);
        t.blue[i] = static_cast<unsigned char>(i * 7 + 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = Folder() + "LUT_fuzz.txt";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            Fail("the table file could not be written");
    }
    ColourTables read;
    Fill(read);
    if (!faussescouleurs::ReadLutFile(path, read)) Fail("a table file that exists was not read");

    // The plain reading; a colour beyond 64 bits leaves its entry unknown until a later record.
    ColourTables expected;
    Fill(expected);
    std::vector<bool> known(256 * 3, true);
    std::istringstream words(bytes);
    std::string word;
    bool ended = false;
    for (int i = 0; i < 4 && !ended; ++i) ended = !(words >> word);
    for (int record = 0; record < 256 && !ended; ++record) {
        PlainNumber fields[4];
        for (PlainNumber& field : fields) {
            if (!(words >> word) || !(field = Plain(word)).number) {
                ended = true;
                break;
            }
        }
        if (ended) break;
        const PlainNumber& index = fields[0];
        if (!index.exact || !index.signedRange || index.value < 0 || index.value > 255) continue;
        const auto at = static_cast<std::size_t>(index.value);
        unsigned char* entries[3] = {&expected.red[at], &expected.green[at], &expected.blue[at]};
        for (int c = 0; c < 3; ++c) {
            known[at * 3 + static_cast<std::size_t>(c)] = fields[c + 1].exact;
            *entries[c] = static_cast<unsigned char>(fields[c + 1].low & 0xFF);
        }
    }
    for (std::size_t i = 0; i < 256; ++i) {
        if ((known[i * 3] && read.red[i] != expected.red[i]) || (known[i * 3 + 1] && read.green[i] != expected.green[i]) ||
            (known[i * 3 + 2] && read.blue[i] != expected.blue[i]))
            Fail("an entry read otherwise than the plain reading");
    }
    return 0;
}
