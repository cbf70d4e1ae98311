// The image converter (ImageMagick's command-line program) and every run of it: the probe at
// start-up, the rendering of a document page, the PDF copy of a saved picture.
//
// Nothing a file name holds reaches the converter's argument parser: the document and the
// picture are named through links with fixed names in a private folder (mkdtemp), each with an
// explicit coder prefix that we choose from the file's first bytes, so a crafted name (a
// leading '-', quotes, blanks, "msl:", "[...]", '%') or crafted content cannot pick another
// coder. The page is written to a fixed name in that folder, and the folder goes when the run
// ends, so no stale page survives. The converter keeps its own temporary files there too (its
// delegates such as Ghostscript as well), so a run cut short leaves none elsewhere. A run of a
// viewer that was killed leaves its folder; the next start removes it (RemoveStaleRunFolders).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/Bitmap24.h"
#include "platform/process/process_runner.h"
#include "viewer/files/pictures.h"

namespace ovfiles {

// The longest we wait for one converter run.
inline constexpr std::chrono::milliseconds kConverterTimeLimit {20000};
// Dots per inch of a rendered document page.
inline constexpr int kPageDensity = 200;

struct Converter {
    std::string program;  // path of the converter; empty when none was found
    std::chrono::milliseconds timeLimit = kConverterTimeLimit;
};

// The converter: the program named by OV_CONVERTER when set (tests name a stand-in there),
// else "convert" (ImageMagick 6), else "magick" (ImageMagick 7) from PATH. OV_CONVERTER_TIME_LIMIT_MS
// may shorten the time limit (never lengthen it).
Converter FindConverter();

// The folder that holds the run folders: $TMPDIR when it is an absolute path, else /tmp.
std::string RunFolderBase();

// Removes the run folders that viewers of this user left behind when they were killed: the
// folders "ov-convert-<pid>-XXXXXX" of RunFolderBase() whose viewer no longer runs and holds no
// lock on them. Anything else under such a name (a link, a file, a folder of another user) stays,
// and nothing inside is followed out of the folder. The number removed.
int RemoveStaleRunFolders();

// Runs one converter command line, `args[0]` being the program, waiting at most `limit`.
// started() is the "process started" answer the callers look at; finishedInTime() tells
// whether its output may be read.
platform::ProcessOutcome executerCommande(const std::vector<std::string>& args,
                                          std::chrono::milliseconds limit = kConverterTimeLimit,
                                          const platform::RunOptions& options = {});

// The start-up probe: true when the converter starts ("Open (PDF, image ...)" and the PDF
// copy of snapshots are then offered).
bool ProbeConverter(const Converter& converter);

// The converter's coder for a document, chosen from its first bytes among the formats we let
// it read ("pdf", "tiff", "png", "gif", "jpeg", "bmp", "webp"); empty for anything else, which
// is then not handed to the converter.
std::string DocumentCoder(const std::string& path);

// Command lines, with the fixed names of the private folder.
std::vector<std::string> PageCommand(const Converter& converter, const std::string& coder,
                                     const std::string& documentLink, int page, const std::string& pageFile);
std::vector<std::string> PdfCopyCommand(const Converter& converter, SavedFormat format,
                                        const std::string& pictureLink, const std::string& pdfFile);

struct PageRender {
    platform::ProcessOutcome run;  // NotStarted also when the document was refused before a run
    bool loaded = false;           // `out` holds the page
    std::string detail;            // why not, for the developer
};

// Renders page `page` (from 0) of the document at kPageDensity dots per inch, without alpha,
// and loads it into `out` (a scratch bitmap: it holds no meaningful picture unless loaded).
// A run that timed out, wrote nothing or wrote an unreadable bitmap loads nothing. The run
// takes at most `limit` (none is started without time left) and ends early when `stopWaiting`
// says so; without a limit, the converter's.
PageRender RenderDocumentPage(const Converter& converter, const std::string& documentPath, int page,
                              TBitmap24& out);
PageRender RenderDocumentPage(const Converter& converter, const std::string& documentPath, int page, TBitmap24& out,
                              std::chrono::milliseconds limit, const std::function<bool()>& stopWaiting = {});

struct DocumentOpening {
    int pageCount = 0;  // 0 when the document could not be counted
    PageRender first;   // its first page
};

// Opens a document: its first bytes must name a coder the converter may read (anything else is
// refused before it is read further), then its page count and its first page, both within one
// converter time limit; `stopWaiting` ends either wait early.
DocumentOpening OpenDocument(const Converter& converter, const std::string& documentPath, TBitmap24& out,
                             const std::function<bool()>& stopWaiting = {});

// Makes the PDF copy of a saved picture: the saved path with ".pdf" in place of its extension,
// written through a temporary name. False with the reason in `detail`. `stopWaiting` ends the
// wait for the converter early.
bool MakePdfCopy(const Converter& converter, const std::string& savedPath, SavedFormat format, std::string& detail,
                 const std::function<bool()>& stopWaiting = {});

// "page n/N" for page index `page` (from 0) of `count` pages; empty when count is 0 or less.
std::string PageLabel(int page, int count);

// What the caption shows after "Ovelio, " for a document page: the document's file name with
// ".bmp" added and blanks as "_", as the page file of the document was once named
// ("My report.pdf" gives "My_report.pdf.bmp").
std::string PageCaptionName(const std::string& documentPath);

}  // namespace ovfiles
