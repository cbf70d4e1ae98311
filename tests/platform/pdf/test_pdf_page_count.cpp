#include "platform/pdf/pdf_page_count.h"

#include <gtest/gtest.h>

#include "tests/support/file_fixtures.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

TEST(PdfPageCount, CountsThePagesOfADocument)
{
    testfiles::TempDir dir;
    const std::vector<std::array<double, 3>> three = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    testfiles::WriteBytes(dir / "three.pdf", testfiles::MakePdf(three));
    testfiles::WriteBytes(dir / "one.pdf", testfiles::MakePdf({{1, 1, 1}}));
    // A document under a name that looks like an option, with quotes and blanks.
    testfiles::WriteBytes(dir / "-density", testfiles::MakePdf(three));
    testfiles::WriteBytes(dir / "it's \"my\" report.pdf", testfiles::MakePdf(three));
    EXPECT_EQ(platform::PdfPageCount(dir / "three.pdf"), 3);
    EXPECT_EQ(platform::PdfPageCount(dir / "one.pdf"), 1);
    EXPECT_EQ(platform::PdfPageCount(dir / "-density"), 3);
    EXPECT_EQ(platform::PdfPageCount(dir / "it's \"my\" report.pdf"), 3);
}

TEST(PdfPageCount, RecoversADocumentWithAWrongCrossReference)
{
    testfiles::TempDir dir;
    std::string pdf = testfiles::MakePdf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const std::size_t at = pdf.rfind("startxref\n") + 10;
    pdf.replace(at, pdf.find('\n', at) - at, "12");
    testfiles::WriteBytes(dir / "damaged.pdf", pdf);
    EXPECT_EQ(platform::PdfPageCount(dir / "damaged.pdf"), 3);
}

TEST(PdfPageCount, AFileItCannotReadCountsNoPage)
{
    testfiles::TempDir dir;
    testfiles::WriteBytes(dir / "empty.pdf", "");
    testfiles::WriteBytes(dir / "text.pdf", "this is no document\n");
    testfiles::WriteBytes(dir / "head.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog");
    testfiles::WriteBytes(dir / "photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x'));
    const std::string pdf = testfiles::MakePdf({{1, 0, 0}, {0, 1, 0}});
    testfiles::WriteBytes(dir / "cut.pdf", pdf.substr(0, pdf.size() / 3));
    for (const char* name : {"empty.pdf", "text.pdf", "head.pdf", "photo.jpg", "cut.pdf", "missing.pdf", ""})
        EXPECT_EQ(platform::PdfPageCount(dir / name), 0) << name;
}

namespace {

// The page count of `path` run in a child process, so that a count that never ends cannot hang
// the test: the count, or -1 when the child had not ended after `wait` (it is then killed).
int CountInChild(const std::string& path, std::chrono::milliseconds limit, std::chrono::seconds wait,
                 const std::function<bool()>& stopWaiting = {}) {
    const pid_t child = fork();
    if (child == 0) _exit(platform::PdfPageCount(path, limit, stopWaiting) & 0x7F);
    if (child < 0) return -2;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

}  // namespace

TEST(PdfPageCount, NamesThatAreNoRegularFileOrNeverEndCountNoPageAndReturn) {
    testfiles::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo.pdf").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.pdf").c_str()), 0);
    // A terabyte of zeros, sparse: a reader that repairs the file scans it to its end.
    { std::ofstream(dir / "endless.pdf", std::ios::binary).put('\0'); }
    std::filesystem::resize_file(dir / "endless.pdf", std::uintmax_t{1} << 40);
    // The same behind a PDF header and a real document's start.
    testfiles::WriteBytes(dir / "endless-header.pdf", testfiles::MakePdf({{1, 0, 0}}).substr(0, 200));
    std::filesystem::resize_file(dir / "endless-header.pdf", std::uintmax_t{1} << 40);
    for (const char* name : {"fifo.pdf", "zero.pdf", "/dev/zero", "endless.pdf", "endless-header.pdf"}) {
        const std::string path = name[0] == '/' ? std::string(name) : dir / name;
        // Generous against the half-second limit.
        EXPECT_EQ(CountInChild(path, std::chrono::milliseconds(500), std::chrono::seconds(60)), 0) << name;
    }
    // A link to a regular document is fine.
    testfiles::WriteBytes(dir / "two.pdf", testfiles::MakePdf({{1, 0, 0}, {0, 1, 0}}));
    ASSERT_EQ(symlink((dir / "two.pdf").c_str(), (dir / "link.pdf").c_str()), 0);
    EXPECT_EQ(platform::PdfPageCount(dir / "link.pdf", std::chrono::milliseconds(20000)), 2);
}

TEST(PdfPageCount, AStopRequestEndsTheCountOfAnEndlessFile) {
    testfiles::TempDir dir;
    // A terabyte behind a real document's start, sparse: its count would last the whole limit.
    testfiles::WriteBytes(dir / "endless.pdf", testfiles::MakePdf({{1, 0, 0}}).substr(0, 200));
    std::filesystem::resize_file(dir / "endless.pdf", std::uintmax_t{1} << 40);
    const auto start = std::chrono::steady_clock::now();
    const auto stopAfterAMoment = [start] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
    };
    // An hour's limit: only the stop request can end it within the wait.
    EXPECT_EQ(CountInChild(dir / "endless.pdf", std::chrono::hours(1), std::chrono::seconds(30), stopAfterAMoment), 0);

    // A check that never asks to stop changes nothing.
    testfiles::WriteBytes(dir / "three.pdf", testfiles::MakePdf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(platform::PdfPageCount(dir / "three.pdf", std::chrono::seconds(20), [] { return false; }), 3);
}
