#include "platform/pdf/pdf_page_count.h"

#include <gtest/gtest.h>

#include "tests/support/file_fixtures.h"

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
