#include "platform/pdf/pdf_page_count.h"

#include "platform/image/image_file.h"

#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>

#include <climits>
#include <cstdio>
#include <exception>
#include <memory>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How often the caller's stop check is asked while the document is read.
constexpr std::chrono::milliseconds kStopCheckPeriod{50};

struct TimeLimitReached : std::exception {
    const char* what() const noexcept override { return "time limit reached"; }
};

struct NoLongerWaitedFor : std::exception {
    const char* what() const noexcept override { return "no longer waited for"; }
};

// The document read through a descriptor already known to be a regular file. Every read and
// seek fails once the deadline has passed or the caller stopped waiting: libqpdf's repair of a
// damaged file scans it to its end, which for a file of garbage of any size must not hold the
// caller longer than the limit. The base's search for a line end reads through our read().
class BoundedFileInput final : public FileInputSource {
public:
    BoundedFileInput(const std::string& name, std::FILE* opened, Clock::time_point deadline,
                     const std::function<bool()>& stopWaiting)
        : FileInputSource(name.c_str(), opened, true)
        , deadline_(deadline)
        , stopWaiting_(stopWaiting)
        , nextStopCheck_(Clock::now() + kStopCheckPeriod) {}

    size_t read(char* into, size_t length) override {
        check();
        return FileInputSource::read(into, length);
    }
    void seek(qpdf_offset_t offset, int whence) override {
        check();
        FileInputSource::seek(offset, whence);
    }
    qpdf_offset_t findAndSkipNextEOL() override {
        check();
        return FileInputSource::findAndSkipNextEOL();
    }

private:
    void check() {
        const Clock::time_point now = Clock::now();
        if (now > deadline_) throw TimeLimitReached();
        // The check may be slow (it may let the caller's window events run): not at every read.
        if (stopWaiting_ && !stopped_ && now >= nextStopCheck_) {
            nextStopCheck_ = now + kStopCheckPeriod;
            stopped_ = stopWaiting_();
        }
        if (stopped_) throw NoLongerWaitedFor();
    }

    Clock::time_point deadline_;
    std::function<bool()> stopWaiting_;
    Clock::time_point nextStopCheck_;
    bool stopped_ = false;
};

}  // namespace

int PdfPageCount(const std::string& path, std::chrono::milliseconds limit, const std::function<bool()>& stopWaiting) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::string detail;
    std::FILE* file = OpenRegularFileForReading(path, detail);
    if (file == nullptr) return 0;
    try {
        auto input = std::make_shared<BoundedFileInput>(path, file, deadline, stopWaiting);  // closes the file
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processInputSource(input);
        const auto count = pdf.getAllPages().size();
        return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace platform
