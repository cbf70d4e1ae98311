#include "viewer/files/converter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/image/bmp_file.h"
#include "platform/image/image_file.h"
#include "platform/paths/own_file.h"
#include "platform/pdf/pdf_page_count.h"

namespace ovfiles {

namespace {

// Every run folder is "<RunFolderBase()>/ov-convert-<pid of its viewer>-XXXXXX".
constexpr char kRunFolderStart[] = "ov-convert-";
// The random part that mkdtemp puts in place of "XXXXXX".
constexpr std::size_t kRunFolderRandom = 6;
// How deep RemoveStaleRunFolders goes into a run folder (the converter's files lie flat in it).
constexpr int kRunFolderDepth = 8;

// A private folder, removed with its content when the object goes. While it exists its viewer
// holds a shared lock on it, which tells another viewer that it is in use even where that one
// cannot see our pid.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = RunFolderBase() + "/" + kRunFolderStart + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            error_ = errno;
            return;
        }
        path_ = pattern + "/";
        lock_ = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock_ >= 0) flock(lock_, LOCK_SH | LOCK_NB);
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
        if (lock_ >= 0) close(lock_);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    std::string path_;
    int lock_ = -1;
    int error_ = 0;
};

// The pid in a run folder's name "ov-convert-<pid>-XXXXXX", or 0 for any other name.
pid_t RunFolderPid(const std::string& name) {
    const std::size_t start = sizeof kRunFolderStart - 1;
    if (name.compare(0, start, kRunFolderStart) != 0) return 0;
    const std::size_t dash = name.find('-', start);
    if (dash == std::string::npos || dash == start || dash - start > 9) return 0;
    if (name.size() - dash - 1 != kRunFolderRandom) return 0;
    long pid = 0;
    for (std::size_t i = start; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
    }
    return static_cast<pid_t>(pid);
}

// The names in the folder open on `folderFd` (read through a description of its own).
std::vector<std::string> EntriesOf(int folderFd) {
    std::vector<std::string> names;
    const int listing = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Removes what the folder open on `folderFd` holds, through the descriptor: a link is removed,
// never followed, and a folder is entered only as the folder that was checked.
void RemoveContent(int folderFd, int depth) {
    for (const std::string& name : EntriesOf(folderFd)) {
        struct stat st {};
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            unlinkat(folderFd, name.c_str(), 0);
            continue;
        }
        if (depth >= kRunFolderDepth) continue;
        const int inner = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        RemoveContent(inner, depth + 1);
        close(inner);
        unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
    }
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    return ec ? path : (cwd / path).string();
}

// Links `name` in the folder to `target`; false with the reason in `detail`.
bool LinkInto(const PrivateFolder& folder, const std::string& name, const std::string& target, std::string& detail) {
    const std::string link = folder.path() + name;
    if (symlink(Absolute(target).c_str(), link.c_str()) != 0) {
        detail = link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A run of the converter in the folder: its temporary files (ImageMagick's, and through TMPDIR
// those of its delegates) go there, and with the folder when the run is over or cut short.
platform::RunOptions RunIn(const PrivateFolder& folder, const std::function<bool()>& stopWaiting) {
    std::string path = folder.path();
    path.pop_back();  // its trailing '/'
    return platform::RunOptions{{"MAGICK_TEMPORARY_PATH=" + path, "TMPDIR=" + path}, stopWaiting};
}

bool StartsWith(const unsigned char* head, std::size_t n, const char* magic, std::size_t length) {
    return n >= length && std::memcmp(head, magic, length) == 0;
}

}  // namespace

std::string RunFolderBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

int RemoveStaleRunFolders() {
    DIR* base = opendir(RunFolderBase().c_str());
    if (base == nullptr) return 0;
    const int baseFd = dirfd(base);
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(base)) {
        const pid_t pid = RunFolderPid(entry->d_name);
        // A viewer that runs, or that we may not even signal, may still use its folder.
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string& name : stale) {
        // Anyone may put anything under such a name in a shared folder: only a folder of our own
        // is entered.
        const int fd = platform::OpenOwnEntry(baseFd, name.c_str(), S_IFDIR);
        if (fd < 0) continue;
        // No viewer holds it: one in a process we cannot see (another pid namespace) still does.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RemoveContent(fd, 1);
            if (unlinkat(baseFd, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
        }
        close(fd);
    }
    closedir(base);
    return removed;
}

Converter FindConverter() {
    Converter converter;
    const char* named = std::getenv("OV_CONVERTER");
    if (named != nullptr && named[0] != '\0') {
        converter.program = platform::FindProgram(named);
    } else {
        converter.program = platform::FindProgram("convert");
        if (converter.program.empty()) converter.program = platform::FindProgram("magick");
    }
    if (const char* limit = std::getenv("OV_CONVERTER_TIME_LIMIT_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(limit, &end, 10);
        if (end != limit && *end == '\0' && ms > 0 && ms < kConverterTimeLimit.count())
            converter.timeLimit = std::chrono::milliseconds(ms);
    }
    return converter;
}

platform::ProcessOutcome executerCommande(const std::vector<std::string>& args, std::chrono::milliseconds limit,
                                          const platform::RunOptions& options) {
    return platform::RunProcess(args, std::min(limit, kConverterTimeLimit), options);
}

bool ProbeConverter(const Converter& converter) {
    if (converter.program.empty()) return false;
    return executerCommande({converter.program, "-version"}, converter.timeLimit).started();
}

std::string DocumentCoder(const std::string& path) {
    std::string detail;
    std::FILE* file = platform::OpenRegularFileForReading(path, detail);
    if (file == nullptr) return {};
    unsigned char head[16] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (StartsWith(head, n, "%PDF-", 5)) return "pdf";
    if (StartsWith(head, n, "II*\0", 4) || StartsWith(head, n, "MM\0*", 4)) return "tiff";
    if (StartsWith(head, n, "\x89PNG\r\n\x1a\n", 8)) return "png";
    if (StartsWith(head, n, "GIF87a", 6) || StartsWith(head, n, "GIF89a", 6)) return "gif";
    if (StartsWith(head, n, "\xFF\xD8\xFF", 3)) return "jpeg";
    if (StartsWith(head, n, "BM", 2)) return "bmp";
    if (n >= 12 && StartsWith(head, n, "RIFF", 4) && std::memcmp(head + 8, "WEBP", 4) == 0) return "webp";
    return {};
}

std::vector<std::string> PageCommand(const Converter& converter, const std::string& coder,
                                     const std::string& documentLink, int page, const std::string& pageFile) {
    // "-type TrueColor": always a 24-bit bitmap, also for a black-and-white page.
    return {converter.program, "-density", std::to_string(kPageDensity),
            coder + ":" + documentLink + "[" + std::to_string(page) + "]",
            "-alpha", "off", "-type", "TrueColor", "bmp:" + pageFile};
}

std::vector<std::string> PdfCopyCommand(const Converter& converter, SavedFormat format,
                                        const std::string& pictureLink, const std::string& pdfFile) {
    return {converter.program, (format == SavedFormat::Jpeg ? "jpeg:" : "bmp:") + pictureLink, "pdf:" + pdfFile};
}

PageRender RenderDocumentPage(const Converter& converter, const std::string& documentPath, int page, TBitmap24& out) {
    return RenderDocumentPage(converter, documentPath, page, out, converter.timeLimit);
}

PageRender RenderDocumentPage(const Converter& converter, const std::string& documentPath, int page, TBitmap24& out,
                              std::chrono::milliseconds limit, const std::function<bool()>& stopWaiting) {
    PageRender render;
    if (converter.program.empty()) {
        render.detail = "no image converter";
        return render;
    }
    if (page < 0) {
        render.detail = "no page " + std::to_string(page);
        return render;
    }
    const std::string coder = DocumentCoder(documentPath);
    if (coder.empty()) {
        render.detail = documentPath + ": not a document the converter may read";
        return render;
    }
    if (limit.count() <= 0 || (stopWaiting && stopWaiting())) {
        render.detail = documentPath + ": no time left for the converter";
        return render;
    }
    PrivateFolder folder;
    if (!folder.ok()) {
        render.detail = std::string("private folder: ") + std::strerror(folder.error());
        return render;
    }
    if (!LinkInto(folder, "document", documentPath, render.detail)) return render;
    const std::string pageFile = folder.path() + "page.bmp";
    render.run = executerCommande(PageCommand(converter, coder, folder.path() + "document", page, pageFile),
                                  std::min(limit, converter.timeLimit), RunIn(folder, stopWaiting));
    if (!render.run.finishedInTime()) {
        render.detail = render.run.detail;
        return render;  // a page half written before the kill goes with the folder
    }
    const platform::ImageStatus read = platform::ReadBmpFile(pageFile, out);
    render.loaded = read.ok;
    if (!read.ok) render.detail = read.detail;
    return render;
}

DocumentOpening OpenDocument(const Converter& converter, const std::string& documentPath, TBitmap24& out,
                             const std::function<bool()>& stopWaiting) {
    DocumentOpening opening;
    // A file the converter may not read is refused from its first bytes: the page count would
    // read all of it first, which for a huge file of garbage lasts the whole time limit.
    if (DocumentCoder(documentPath).empty()) {
        opening.first.detail = documentPath + ": not a document the converter may read";
        return opening;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + converter.timeLimit;
    opening.pageCount = platform::PdfPageCount(documentPath, converter.timeLimit, stopWaiting);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    opening.first = RenderDocumentPage(converter, documentPath, 0, out, left, stopWaiting);
    return opening;
}

bool MakePdfCopy(const Converter& converter, const std::string& savedPath, SavedFormat format, std::string& detail,
                 const std::function<bool()>& stopWaiting) {
    if (converter.program.empty()) {
        detail = "no image converter";
        return false;
    }
    PrivateFolder folder;
    if (!folder.ok()) {
        detail = std::string("private folder: ") + std::strerror(folder.error());
        return false;
    }
    if (!LinkInto(folder, "picture", savedPath, detail)) return false;
    const std::string pdfFile = folder.path() + "copy.pdf";
    const platform::ProcessOutcome run =
        executerCommande(PdfCopyCommand(converter, format, folder.path() + "picture", pdfFile), converter.timeLimit,
                         RunIn(folder, stopWaiting));
    if (run.state != platform::ProcessOutcome::State::Exited || run.exitCode != 0) {
        // A run that failed or was cut short may have left a partial PDF: it is not copied.
        detail = run.detail.empty() ? savedPath + ": the converter failed (status " + std::to_string(run.exitCode) + ")"
                                    : run.detail;
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(pdfFile, ec) || std::filesystem::file_size(pdfFile, ec) == 0) {
        detail = savedPath + ": the converter wrote no PDF";
        return false;
    }
    const std::string target = StripImageExtension(savedPath) + ".pdf";
    int error = 0;
    if (!CopyFileAtomically(pdfFile, target, error)) {
        detail = target + ": " + std::strerror(error);
        return false;
    }
    return true;
}

std::string PageLabel(int page, int count) {
    if (count <= 0) return {};
    return "page " + std::to_string(page + 1) + "/" + std::to_string(count);
}

std::string PageCaptionName(const std::string& documentPath) {
    std::string name = FileNamePart(documentPath) + ".bmp";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

}  // namespace ovfiles
