/*
 * Checks the converter path of the viewer's file code. FindConverter takes the program from
 * OV_CONVERTER or the search path, and a time limit from OV_CONVERTER_TIME_LIMIT_MS. DocumentCoder
 * picks a coder from a file's first bytes. RenderDocumentPage, OpenDocument and MakePdfCopy run
 * fixed argument lists inside a private ov-convert-<pid>-<random> folder under TMPDIR, which must
 * be gone after every run, whether it finished, failed, timed out or was stopped. Small shell
 * scripts take the converter's place to record arguments, hang or fail, and RemoveStaleRunFolders
 * clears the folders of ended viewers.
 */
#include "viewer/files/converter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/pdf/pdf_page_count.h"
#include "tests/support/file_fixtures.h"
#include "tests/support/root_only.h"

using namespace std::chrono_literals;
using ovfiles::Converter;

namespace {

// Points TMPDIR (where the private folders are made) at a folder of the test, and an
// environment variable at a value, for one test.
struct EnvScope {
    // The variable's name, its value before the scope, and whether it was set at all, so the
    // destructor can tell restoring from unsetting.
    std::string name;
    std::string old;
    bool had;
    // The old value is read before setenv overwrites it.
    EnvScope(const char* n, const std::string& value) : name(n) {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had) old = v;
        setenv(n, value.c_str(), 1);
    }
    // Puts back the earlier value, or unsets a variable that was absent, so later tests see the
    // environment they started with. Scopes end in reverse order, so nested scopes on one variable
    // restore correctly.
    ~EnvScope() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Three pages as red, green and blue fractions for MakePdf; rendered, they read back as blue,
// green, red bytes (0, 0, 255), (0, 255, 0) and (255, 0, 0).
const std::vector<std::array<double, 3>> kRgbPages = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Splits on newlines; a final newline adds no empty line, which the argument counts below rely on.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Clearing both variables makes FindConverter search for the installed program and use its default
// limit of 20000 ms.
Converter RealConverter() {
    unsetenv("OV_CONVERTER");
    unsetenv("OV_CONVERTER_TIME_LIMIT_MS");
    return ovfiles::FindConverter();
}

// A pixel of a page as blue, green, red; y counted from the first row in memory.
std::array<int, 3> Pixel(const TBitmap24& b, int x, int y) {
    // Three bytes per pixel from the start of memory row y.
    const std::uint8_t* p = b.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// The lower half of the page (the first rows in memory) has its colour, the upper half is white.
void ExpectColour(const TBitmap24& b, std::array<int, 3> bgr, const std::string& what) {
    // Samples the middle column at a quarter and at three quarters of the rows, allowing 12 per
    // byte for rendering differences.
    const auto lower = Pixel(b, b.width() / 2, b.height() / 4);
    const auto upper = Pixel(b, b.width() / 2, b.height() * 3 / 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lower[i], bgr[i], 12) << what << " lower half, byte " << i;
        EXPECT_NEAR(upper[i], 255, 12) << what << " upper half, byte " << i;
    }
}

// The pid of a process that has ended.
pid_t DeadPid() {
    // The child exits at once and the parent reaps it, so the returned pid names a process that
    // has ended. A failed fork returns a negative pid, which callers reject.
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return pid;
}

// The run-folder name form these tests build by hand for RemoveStaleRunFolders to judge.
std::string RunFolderName(pid_t pid, const std::string& random) {
    return "ov-convert-" + std::to_string(pid) + "-" + random;
}

}  // namespace

TEST(Converter, FoundInThePathOrNamedByTheEnvironment)
{
    testfiles::TempDir dir;
    const Converter real = RealConverter();
    ASSERT_FALSE(real.program.empty()) << "ImageMagick's convert or magick must be installed (scripts/install.sh)";
    // Without the variable, the limit is 20000 ms.
    EXPECT_EQ(real.timeLimit, 20000ms);
    EXPECT_TRUE(ovfiles::ProbeConverter(real));

    // ProbeConverter accepts a script that exits 0.
    testfiles::WriteScript(dir / "stand-in", "exit 0\n");
    {
        EnvScope named("OV_CONVERTER", dir / "stand-in");
        EXPECT_EQ(ovfiles::FindConverter().program, dir / "stand-in");
        EXPECT_TRUE(ovfiles::ProbeConverter(ovfiles::FindConverter()));
    }
    {
        // A named program that does not exist leaves the program empty, even though a real
        // converter is on the search path.
        EnvScope named("OV_CONVERTER", dir / "missing");
        EXPECT_EQ(ovfiles::FindConverter().program, "");
        EXPECT_FALSE(ovfiles::ProbeConverter(ovfiles::FindConverter()));
    }
    const struct {
        const char* value;
        std::chrono::milliseconds limit;
    } limits[] = {{"500", 500ms}, {"99999", 20000ms}, {"0", 20000ms}, {"-5", 20000ms}, {"fast", 20000ms}};
    for (const auto& l : limits) {
        EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", l.value);
        EXPECT_EQ(ovfiles::FindConverter().timeLimit, l.limit) << l.value;
    }
    // A default Converter has no program and fails the probe.
    EXPECT_FALSE(ovfiles::ProbeConverter(Converter {}));
}

// Each command names only run-folder files, each with an explicit coder prefix, and the page index
// goes in brackets after the document. Page 2 becomes pdf:…/document[2], rendered at density 200
// without alpha into a TrueColor bmp. The saved format picks jpeg: or bmp: for the PDF copy's
// input.
TEST(Converter, CommandLinesNameOnlyFixedFilesWithAnExplicitCoder)
{
    const Converter c {"/usr/bin/convert", 20000ms};
    EXPECT_EQ(ovfiles::PageCommand(c, "pdf", "/tmp/ov-convert-x/document", 2, "/tmp/ov-convert-x/page.bmp"),
              (std::vector<std::string> {"/usr/bin/convert", "-density", "200", "pdf:/tmp/ov-convert-x/document[2]",
                                         "-alpha", "off", "-type", "TrueColor", "bmp:/tmp/ov-convert-x/page.bmp"}));
    EXPECT_EQ(ovfiles::PdfCopyCommand(c, ovfiles::SavedFormat::Jpeg, "/t/picture", "/t/copy.pdf"),
              (std::vector<std::string> {"/usr/bin/convert", "jpeg:/t/picture", "pdf:/t/copy.pdf"}));
    EXPECT_EQ(ovfiles::PdfCopyCommand(c, ovfiles::SavedFormat::Bitmap, "/t/picture", "/t/copy.pdf")[1], "bmp:/t/picture");
}

// The coder follows the signature, not the extension. A PDF header with no extension is pdf. A
// .pdf holding PostScript, a drawing script or text gets no coder, and neither does an empty file,
// a missing one or a directory.
TEST(Converter, TheCoderComesFromTheFileContentAmongAllowedFormats)
{
    testfiles::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        const char* coder;
    } cases[] = {
        {"doc.pdf", "%PDF-1.4\n", "pdf"},
        {"no-extension", "%PDF-1.7\n", "pdf"},
        {"scan.tif", std::string("II*\0", 4) + "rest", "tiff"},
        {"scan.TIFF", std::string("MM\0*", 4) + "rest", "tiff"},
        {"p.png", "\x89PNG\r\n\x1a\nrest", "png"},
        {"photo.JPEG", "\xFF\xD8\xFF\xE0rest", "jpeg"},
        {"scan.BMP", "BMrest", "bmp"},
        {"g.gif", "GIF89arest", "gif"},
        {"w.webp", std::string("RIFF\x10\0\0\0WEBPrest", 16), "webp"},
        {"fake.pdf", "%!PS-Adobe-3.0\n", ""},  // PostScript under a PDF name goes nowhere
        {"script.pdf", "push graphic-context\n", ""},
        {"text.pdf", "hello", ""},
        {"empty.pdf", "", ""},
    };
    for (const auto& c : cases) {
        testfiles::WriteBytes(dir / c.name, c.bytes);
        EXPECT_EQ(ovfiles::DocumentCoder(dir / c.name), c.coder) << c.name;
    }
    EXPECT_EQ(ovfiles::DocumentCoder(dir / "missing.pdf"), "");
    EXPECT_EQ(ovfiles::DocumentCoder(dir.path), "");
}

TEST(Converter, RendersEachPageOfAThreePageDocument)
{
    testfiles::TempDir dir, tmp;
    // Run folders are made in tmp, so an empty tmp after a run shows that the folder was removed.
    EnvScope scratch("TMPDIR", tmp.path);
    const Converter converter = RealConverter();
    ASSERT_FALSE(converter.program.empty());
    // A name with a space must still render.
    testfiles::WriteBytes(dir / "My report.pdf", testfiles::MakePdf(kRgbPages));
    const int count = platform::PdfPageCount(dir / "My report.pdf");
    ASSERT_EQ(count, 3);
    // Page colours as blue, green, red bytes, the reverse order of kRgbPages.
    const std::array<int, 3> expected[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int page = 0; page < count; ++page) {
        TBitmap24 out;
        const ovfiles::PageRender r = ovfiles::RenderDocumentPage(converter, dir / "My report.pdf", page, out);
        ASSERT_TRUE(r.loaded) << "page " << page << ": " << r.detail;
        // 144 x 72 points at 200 dots per inch.
        EXPECT_EQ(out.width(), 400);
        EXPECT_EQ(out.height(), 200);
        ExpectColour(out, expected[page], "page " + std::to_string(page + 1));
        // Checked after every page, not just at the end, since each render has its own folder.
        EXPECT_TRUE(tmp.Names().empty()) << "the private folder was left behind";
    }
    // Labels are one-based, so index 2 of 3 reads page 3/3; a count of zero or below gives an
    // empty label.
    EXPECT_EQ(ovfiles::PageLabel(2, count), "page 3/3");
    EXPECT_EQ(ovfiles::PageLabel(0, 12), "page 1/12");
    EXPECT_EQ(ovfiles::PageLabel(0, 0), "");
    EXPECT_EQ(ovfiles::PageLabel(1, -1), "");
    // The caption name turns the space into an underscore and appends .bmp to the full file name.
    EXPECT_EQ(ovfiles::PageCaptionName(dir / "My report.pdf"), "My_report.pdf.bmp");

    // Past the last page, and a negative page: nothing is loaded, nothing left over.
    for (const int page : {3, -1}) {
        TBitmap24 out;
        // Index 3 is one past the last of three pages.
        EXPECT_FALSE(ovfiles::RenderDocumentPage(converter, dir / "My report.pdf", page, out).loaded) << page;
        EXPECT_TRUE(tmp.Names().empty());
    }
}

// Names that look like options, coder prefixes, format specifiers or frame selectors, that start
// with @, or that carry quotes and edge spaces must never appear in the converter's arguments.
TEST(Converter, HostileDocumentNamesNeverReachTheConverter)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    const std::string names[] = {"-density", "it's \"my\" report.pdf", "msl:evil.pdf", "a%d[1].pdf", "x.pdf[2]",
                                 "@list.pdf", " lead and trail .pdf "};
    for (const auto& name : names) testfiles::WriteBytes(dir / name, testfiles::MakePdf({{1, 0, 0}, {0, 1, 0}}));

    // A stand-in that records its arguments.
    testfiles::WriteScript(dir / "recorder", "for a; do printf '%s\\n' \"$a\"; done > \"$OV_TEST_ARGS\"\n");
    // The recorder writes one argument per line into args.txt.
    EnvScope record("OV_TEST_ARGS", dir / "args.txt");
    const Converter recorder {dir / "recorder", 5000ms};
    // "pdf:" + TMPDIR + "ov-convert-<our pid>-XXXXXX/document[1]"
    const auto isDocumentArg = [&](const std::string& a) {
        // The document argument must be pdf:, then the run folder with this process's pid and
        // exactly six alphanumeric characters, then the fixed name document[1], such as
        // pdf:<tmp>ov-convert-<pid>-Ab3xYz/document[1].
        const std::string head = "pdf:" + tmp.path + "ov-convert-" + std::to_string(getpid()) + "-";
        const std::string tail = "/document[1]";
        if (a.size() != head.size() + 6 + tail.size()) return false;
        if (a.compare(0, head.size(), head) != 0 || a.compare(a.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        return std::all_of(a.begin() + static_cast<long>(head.size()), a.end() - static_cast<long>(tail.size()),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    };
    for (const auto& name : names) {
        TBitmap24 out;
        // The recorder writes no page, so nothing loads, but its arguments are kept.
        EXPECT_FALSE(ovfiles::RenderDocumentPage(recorder, dir / name, 1, out).loaded);
        const auto args = Lines(testfiles::ReadBytes(dir / "args.txt"));
        // There are eight arguments, as the recorder does not see its own name: -density, 200, the
        // document, then five more.
        ASSERT_EQ(args.size(), 8u) << name;
        EXPECT_TRUE(isDocumentArg(args[2])) << args[2];
        // Neither the document's folder nor its name appear anywhere.
        for (const auto& a : args) EXPECT_EQ(a.find(dir.path), std::string::npos) << a;
        // -density is skipped because it is also a real option word in the command.
        if (name != "-density") {
            EXPECT_EQ(std::count(args.begin(), args.end(), name), 0) << name;
        }
    }

    // The real converter renders every one of them.
    const Converter converter = RealConverter();
    for (const auto& name : names) {
        TBitmap24 out;
        const ovfiles::PageRender r = ovfiles::RenderDocumentPage(converter, dir / name, 1, out);
        ASSERT_TRUE(r.loaded) << name << ": " << r.detail;
        ExpectColour(out, {0, 255, 0}, name);
    }
    EXPECT_TRUE(tmp.Names().empty());
}

// A broken PDF body, plain text, PostScript or no file at all gives a page count of 0 and a failed
// render with a reason, and leaves no folder.
TEST(Converter, UnreadableDocumentsShowNothing)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    const Converter converter = RealConverter();
    testfiles::WriteBytes(dir / "broken.pdf", "%PDF-1.4\nthis is not a document at all\n");
    testfiles::WriteBytes(dir / "text.pdf", "plain text");
    testfiles::WriteBytes(dir / "ps.pdf", "%!PS-Adobe-3.0\n/Helvetica findfont\nshowpage\n");
    for (const char* name : {"broken.pdf", "text.pdf", "ps.pdf", "missing.pdf"}) {
        EXPECT_EQ(platform::PdfPageCount(dir / name), 0) << name;
        TBitmap24 out;
        const ovfiles::PageRender r = ovfiles::RenderDocumentPage(converter, dir / name, 0, out);
        EXPECT_FALSE(r.loaded) << name;
        EXPECT_FALSE(r.detail.empty()) << name;
    }
    EXPECT_TRUE(tmp.Names().empty());
}

// The script finds its last argument and writes a bare BM into that bmp: output. It then starts a
// subshell that touches the marker one second later, and replaces itself with a 30-second sleep.
TEST(Converter, AConverterThatHangsIsKilledAndLeavesNoPage)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    EnvScope marker("OV_TEST_MARKER", dir / "late");
    // Writes the start of a page, leaves a helper that would write later, and hangs.
    testfiles::WriteScript(dir / "hang",
                           "for last; do :; done\n"
                           "printf 'BM' > \"${last#bmp:}\"\n"
                           "( sleep 1; touch \"$OV_TEST_MARKER\" ) &\n"
                           "exec sleep 30\n");
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    EnvScope named("OV_CONVERTER", dir / "hang");
    // A 300 ms limit ends the run long before the script's 30-second sleep, which the 10-second
    // bound below checks.
    EnvScope limit("OV_CONVERTER_TIME_LIMIT_MS", "300");
    const Converter converter = ovfiles::FindConverter();
    ASSERT_EQ(converter.timeLimit, 300ms);

    TBitmap24 out;
    ASSERT_TRUE(out.setSize(4, 4));
    const auto start = std::chrono::steady_clock::now();
    const ovfiles::PageRender r = ovfiles::RenderDocumentPage(converter, dir / "doc.pdf", 2, out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(r.run.state, platform::ProcessOutcome::State::TimedOut);
    EXPECT_FALSE(r.loaded);
    // The partial BM file went with the run folder.
    EXPECT_TRUE(tmp.Names().empty()) << "a stale page was left";
    std::this_thread::sleep_for(1500ms);
    // Waiting past the helper's one second shows it was ended along with the script, not left to
    // write afterwards.
    EXPECT_FALSE(testfiles::Exists(dir / "late")) << "the converter's helper outlived the time limit";
}

// The script records MAGICK_TEMPORARY_PATH and TMPDIR, writes 100000-byte files in both places and
// hangs. This happens once for a page render and once for a PDF copy.
TEST(Converter, ARunCutShortLeavesNoTemporaryFilesBehind)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    EnvScope seen("OV_TEST_SEEN", dir / "seen");
    // Keeps partial files where ImageMagick and its delegates keep their temporary files, says
    // where that was, and hangs.
    testfiles::WriteScript(dir / "hang",
                           "printf '%s\\n%s\\n' \"$MAGICK_TEMPORARY_PATH\" \"$TMPDIR\" > \"$OV_TEST_SEEN\"\n"
                           "head -c 100000 /dev/zero > \"${MAGICK_TEMPORARY_PATH:-${TMPDIR:-/tmp}}/magick-partial\"\n"
                           "head -c 100000 /dev/zero > \"${TMPDIR:-/tmp}/gs-partial\"\n"
                           "exec sleep 30\n");
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(8, 8));
    // An 8 × 8 JPEG gives MakePdfCopy an input.
    const auto saved =
        ovfiles::SaveImageFile(picture, dir / "snap", ovfiles::SavedFormat::Jpeg, ovfiles::AtomicFile::Existing::Keep);
    ASSERT_TRUE(saved.ok) << saved.detail;
    const Converter hang {dir / "hang", 500ms};
    for (const char* run : {"page", "PDF copy"}) {
        SCOPED_TRACE(run);
        // Removed before each run, so the lines read afterwards come from that run.
        std::remove((dir / "seen").c_str());
        if (std::string(run) == "page") {
            TBitmap24 out;
            EXPECT_EQ(ovfiles::RenderDocumentPage(hang, dir / "doc.pdf", 0, out).run.state,
                      platform::ProcessOutcome::State::TimedOut);
        } else {
            std::string detail;
            EXPECT_FALSE(ovfiles::MakePdfCopy(hang, saved.path, ovfiles::SavedFormat::Jpeg, detail));
        }
        // Both in the run's private folder, which went with the run.
        const auto where = Lines(testfiles::ReadBytes(dir / "seen"));
        ASSERT_EQ(where.size(), 2u);
        // Both temporary locations are the run folder itself, under tmp and named ov-convert-, and
        // it is gone, with its partial files, after the timeout.
        EXPECT_EQ(where[0], where[1]);
        EXPECT_EQ(where[0].rfind(tmp.path + "ov-convert-", 0), 0u) << where[0];
        EXPECT_FALSE(testfiles::Exists(where[0])) << where[0];
        EXPECT_TRUE(tmp.Names().empty()) << "left behind: " << tmp.Names().front();
    }
}

// junk.pdf starts with a line of junk before a valid PDF, which PdfPageCount still counts as 3
// pages. OpenDocument judges the first bytes instead, reports 0 pages and never starts the
// converter.
TEST(Converter, ADocumentIsRefusedFromItsFirstBytesBeforeItsPagesAreCounted)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    const Converter converter = RealConverter();
    // The page count reads a document behind a line of junk; the converter is not given it.
    testfiles::WriteBytes(dir / "junk.pdf", "junk\n" + testfiles::MakePdf(kRgbPages));
    ASSERT_EQ(platform::PdfPageCount(dir / "junk.pdf"), 3);
    TBitmap24 out;
    const ovfiles::DocumentOpening junk = ovfiles::OpenDocument(converter, dir / "junk.pdf", out);
    EXPECT_EQ(junk.pageCount, 0);
    EXPECT_FALSE(junk.first.loaded);
    EXPECT_FALSE(junk.first.run.started());

    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    // A clean document counts 3 pages, and its first page renders red, as bytes (0, 0, 255).
    const ovfiles::DocumentOpening doc = ovfiles::OpenDocument(converter, dir / "doc.pdf", out);
    EXPECT_EQ(doc.pageCount, 3);
    ASSERT_TRUE(doc.first.loaded) << doc.first.detail;
    ExpectColour(out, {0, 0, 255}, "page 1");
    EXPECT_TRUE(tmp.Names().empty());
}

// A 2^40-byte sparse file that starts with a PDF header keeps the page count busy. The script
// creates the started marker before it hangs.
TEST(Converter, TheCountAndTheFirstPageShareOneTimeLimitAndAStopEndsThem)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    EnvScope started("OV_TEST_STARTED", dir / "started");
    testfiles::WriteScript(dir / "hang", ": > \"$OV_TEST_STARTED\"\nexec sleep 30\n");
    // A terabyte that begins like a document (sparse): its count lasts the whole limit.
    testfiles::WriteBytes(dir / "endless.pdf", "%PDF-1.4\n");
    std::filesystem::resize_file(dir / "endless.pdf", std::uintmax_t {1} << 40);
    testfiles::WriteBytes(dir / "doc.pdf", testfiles::MakePdf(kRgbPages));
    TBitmap24 out;

    // The count used the limit: no converter run follows it.
    const ovfiles::DocumentOpening counted =
        ovfiles::OpenDocument(Converter {dir / "hang", 1000ms}, dir / "endless.pdf", out);
    EXPECT_EQ(counted.pageCount, 0);
    EXPECT_FALSE(counted.first.run.started());
    EXPECT_FALSE(testfiles::Exists(dir / "started")) << "the converter ran after the count had used the time limit";

    // A stop request ends the count, and no run follows; then it ends the run.
    const Converter slow {dir / "hang", 20000ms};
    const auto start = std::chrono::steady_clock::now();
    // The stop predicate turns true after 300 ms, ending the count well within the 20000 ms limit.
    const auto soon = [start] { return std::chrono::steady_clock::now() - start > 300ms; };
    const ovfiles::DocumentOpening stopped = ovfiles::OpenDocument(slow, dir / "endless.pdf", out, soon);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(stopped.pageCount, 0);
    EXPECT_FALSE(stopped.first.run.started());
    EXPECT_FALSE(testfiles::Exists(dir / "started"));
    // On a valid document the count finishes at 3. The predicate turns true once the script has
    // started, so the run ends as Stopped with nothing loaded.
    const ovfiles::DocumentOpening cut =
        ovfiles::OpenDocument(slow, dir / "doc.pdf", out, [&] { return testfiles::Exists(dir / "started"); });
    EXPECT_EQ(cut.pageCount, 3);
    EXPECT_EQ(cut.first.run.state, platform::ProcessOutcome::State::Stopped);
    EXPECT_FALSE(cut.first.loaded);
    EXPECT_TRUE(tmp.Names().empty());
}

// PDF copies are made for JPEG and bitmap pictures, under a plain name and under one with quotes,
// brackets, %d and an option word. Each copy lands beside the picture as base + .pdf, starts with
// %PDF- and has one page.
TEST(Converter, PdfCopyOfASavedPicture)
{
    testfiles::TempDir dir, tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    const Converter converter = RealConverter();
    TBitmap24 picture;
    ASSERT_TRUE(picture.setSize(64, 48));
    testfiles::FillRamps(picture);
    for (const auto format : {ovfiles::SavedFormat::Jpeg, ovfiles::SavedFormat::Bitmap}) {
        for (const std::string base : {"im130110153042", "snap \"1\" [0] %d -density"}) {
            const auto saved = ovfiles::SaveImageFile(picture, dir / base, format, ovfiles::AtomicFile::Existing::Keep);
            ASSERT_TRUE(saved.ok) << saved.detail;
            std::string detail;
            ASSERT_TRUE(ovfiles::MakePdfCopy(converter, saved.path, format, detail)) << detail;
            const std::string pdf = dir / (base + ".pdf");
            EXPECT_EQ(testfiles::ReadBytes(pdf).substr(0, 5), "%PDF-") << pdf;
            EXPECT_EQ(platform::PdfPageCount(pdf), 1) << pdf;
            std::remove(saved.path.c_str());
            std::remove(pdf.c_str());
        }
    }
    EXPECT_TRUE(tmp.Names().empty());

    // A converter that fails after writing half a document leaves no PDF.
    testfiles::WriteScript(dir / "fail", "for last; do :; done\nprintf '%%PDF-1.4 half' > \"${last#pdf:}\"\nexit 1\n");
    const auto saved = ovfiles::SaveImageFile(picture, dir / "x", ovfiles::SavedFormat::Jpeg, ovfiles::AtomicFile::Existing::Keep);
    ASSERT_TRUE(saved.ok);
    std::string detail;
    EXPECT_FALSE(ovfiles::MakePdfCopy(Converter {dir / "fail", 5000ms}, saved.path, ovfiles::SavedFormat::Jpeg, detail));
    EXPECT_FALSE(detail.empty());
    // No half PDF reaches x.pdf beside the picture.
    EXPECT_FALSE(testfiles::Exists(dir / "x.pdf"));
    // A converter with no program fails too.
    EXPECT_FALSE(ovfiles::MakePdfCopy(Converter {}, saved.path, ovfiles::SavedFormat::Jpeg, detail));
    EXPECT_TRUE(tmp.Names().empty());
}

// Runs the real program directly. The PostScript file given through the ps and eps coders starts
// but yields no bitmap, while the pdf coder exits 0 and writes one.
TEST(Converter, ThePolicyOpensThePdfCoderAlone)
{
    testfiles::TempDir dir;
    const Converter converter = RealConverter();
    testfiles::WriteBytes(dir / "page.ps", "%!PS-Adobe-3.0\n0 0 1 setrgbcolor 0 0 72 72 rectfill showpage\n");
    testfiles::WriteBytes(dir / "page.pdf", testfiles::MakePdf({{0, 0, 1}}));
    for (const char* coder : {"ps", "eps"}) {
        const std::string out = dir / (std::string(coder) + ".bmp");
        const auto run = ovfiles::executerCommande({converter.program, std::string(coder) + ":" + (dir / "page.ps"), "bmp:" + out});
        EXPECT_TRUE(run.started());
        EXPECT_FALSE(testfiles::Exists(out)) << coder << " was read: the policy opens more than the PDF coder";
    }
    const auto run = ovfiles::executerCommande({converter.program, "pdf:" + (dir / "page.pdf"), "bmp:" + (dir / "pdf.bmp")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(testfiles::Exists(dir / "pdf.bmp"));
}

// Only a folder that has the run-folder name form with an ended pid and a six-character part, is a
// real directory and is not locked gets removed. Its contents go without following links out of
// it.
TEST(Converter, TheRunFoldersOfKilledViewersGoAndNothingElse) {
    namespace fs = std::filesystem;
    testfiles::TempDir tmp, outside;
    EnvScope scratch("TMPDIR", tmp.path);
    const pid_t dead = DeadPid();
    ASSERT_GT(dead, 0);
    // What the links below point at, and a file that shares a stale folder's name elsewhere.
    fs::create_directory(outside / "folder");
    testfiles::WriteBytes(outside / "folder/kept", "kept");
    testfiles::WriteBytes(outside / "file", "kept");

    // A killed viewer's run: its page, a delegate's folder, links to the document and beyond.
    const std::string stale = tmp / RunFolderName(dead, "Ab3xYz");
    fs::create_directories(stale + "/gs/inner");
    testfiles::WriteBytes(stale + "/page.bmp", "partial");
    testfiles::WriteBytes(stale + "/gs/inner/partial", "partial");
    fs::create_symlink(outside / "file", stale + "/document");
    fs::create_symlink(outside / "folder", stale + "/gs/beyond");
    // A running viewer's (ours), one held by a viewer whose pid we cannot see, a link and a file
    // under a stale folder's name, and a name of another kind.
    fs::create_directory(tmp / RunFolderName(getpid(), "live01"));
    fs::create_directory(tmp / RunFolderName(dead, "held01"));
    // A shared flock on this folder keeps it from removal although its pid has ended.
    const int held = open((tmp / RunFolderName(dead, "held01")).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
    fs::create_directory_symlink(outside / "folder", tmp / RunFolderName(dead, "link01"));
    testfiles::WriteBytes(tmp / RunFolderName(dead, "file01"), "kept");
    fs::create_directory(tmp / "ov-convert-Qw3rty");
    // An eight-character random part does not match the name form.
    fs::create_directory(tmp / ("ov-convert-" + std::to_string(dead) + "-toolong1"));

    // Exactly one folder, the stale one, is removed; the lock is released only after the call.
    EXPECT_EQ(ovfiles::RemoveStaleRunFolders(), 1);
    close(held);

    const struct {
        std::string path;
        bool stays;
    } cases[] = {
        {stale, false},
        {tmp / RunFolderName(getpid(), "live01"), true},
        {tmp / RunFolderName(dead, "held01"), true},
        {tmp / RunFolderName(dead, "link01"), true},
        {tmp / RunFolderName(dead, "file01"), true},
        {tmp / "ov-convert-Qw3rty", true},
        {tmp / ("ov-convert-" + std::to_string(dead) + "-toolong1"), true},
        {outside / "folder/kept", true},
        {outside / "file", true},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        // symlink_status checks the entries themselves, so a link counts as present whatever its
        // target.
        EXPECT_EQ(fs::exists(fs::symlink_status(c.path, ec)), c.stays) << c.path;
    }
    // The link under a stale name is still a link, and the folder it pointed at keeps its file.
    EXPECT_TRUE(fs::is_symlink(tmp / RunFolderName(dead, "link01")));
    EXPECT_EQ(testfiles::ReadBytes(outside / "folder/kept"), "kept");
}

// A stale-named folder and its file owned by uid 65534 are left alone, and the count of removed
// folders is 0. Making them needs root.
TEST(Converter, AnotherUsersRunFolderStays) {
    if (geteuid() != 0) OV_SKIP_ROOT_TEST("a folder of another user needs root to make");
    namespace fs = std::filesystem;
    testfiles::TempDir tmp;
    EnvScope scratch("TMPDIR", tmp.path);
    const pid_t dead = DeadPid();
    ASSERT_GT(dead, 0);
    const std::string theirs = tmp / RunFolderName(dead, "Th31rs");
    fs::create_directory(theirs);
    testfiles::WriteBytes(theirs + "/page.bmp", "theirs");
    ASSERT_EQ(lchown((theirs + "/page.bmp").c_str(), 65534, 65534), 0);
    ASSERT_EQ(lchown(theirs.c_str(), 65534, 65534), 0);

    EXPECT_EQ(ovfiles::RemoveStaleRunFolders(), 0);
    EXPECT_EQ(testfiles::ReadBytes(theirs + "/page.bmp"), "theirs");
}
