/*
 * Reads a picture file by its kind and writes a saved picture. The first LoadPictureFile sends
 * JPEG and bitmap kinds to the platform readers, and it turns a document kind into a failure. The
 * second runs that read on a worker thread, which fills its own bitmap. The calling thread waits
 * in short slices up to a deadline, asking the caller's callback between slices whether to go on.
 * SaveImageFile writes through an AtomicFile, and with Keep it moves on to numbered names while
 * the name is taken.
 */
#include "viewer/files/pictures.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/image/bmp_file.h"
#include "platform/image/jpeg_file.h"

namespace ovfiles {

namespace {

// Names tried for one snapshot before giving up.
constexpr int kMaxSuffix = 999;
// How often a wait for a picture asks whether to go on.
constexpr std::chrono::milliseconds kStopCheckPeriod{50};

}  // namespace

platform::ImageStatus LoadPictureFile(const std::string& path, FileKind kind, TBitmap24& out,
                                      const platform::ReadStop* stop) {
    switch (kind) {
        case FileKind::Jpeg: return platform::ReadJpegFile(path, out, stop);
        case FileKind::Bitmap: return platform::ReadBmpFile(path, out, stop);
        case FileKind::Document: break;
    }
    // Reached only for FileKind::Document, whose case breaks out of the switch.
    return platform::ImageStatus::Failure(path + ": a document, shown through the image converter");
}

platform::ImageStatus LoadPictureFile(const std::string& path, FileKind kind, TBitmap24& out,
                                      std::chrono::milliseconds limit, const std::function<bool()>& stopWaiting) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed before the thread starts, so the time the thread takes to start counts
    // against the limit.
    const Clock::time_point deadline = Clock::now() + limit;
    // The reader fills a bitmap of its own; `out` is touched only once it has ended.
    struct Read {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        platform::ReadStop stop{false};
        TBitmap24 picture;
        platform::ImageStatus status;
    } read;
    // read and path are taken by reference; the join below holds both until the thread has ended.
    std::thread reader([&read, &path, kind] {
        platform::ImageStatus status = LoadPictureFile(path, kind, read.picture, &read.stop);
        // Status and done are set under the mutex, so the waiter never sees done without the
        // status.
        std::lock_guard lock(read.mutex);
        read.status = std::move(status);
        read.done = true;
        read.ended.notify_all();
    });
    std::string cut;
    {
        std::unique_lock lock(read.mutex);
        while (!read.done) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                cut = path + ": not read within " + std::to_string(limit.count()) + " ms";
                break;
            }
            // Each wait lasts at most 50 ms or what remains of the limit. With a 120 ms limit the
            // waits are 50, 50 and 20 ms, and then the deadline check ends the loop. The loop
            // condition absorbs spurious wake-ups.
            read.ended.wait_for(lock, std::min<Clock::duration>(kStopCheckPeriod, deadline - now));
            if (read.done) break;
            // The check may let the caller's window events run: not under the lock.
            lock.unlock();
            // An empty stopWaiting never stops the wait.
            const bool stopped = stopWaiting && stopWaiting();
            lock.lock();
            // A read that ended during the callback wins over the stop request.
            if (stopped && !read.done) {
                cut = path + ": no longer waited for";
                break;
            }
        }
    }
    // The reader looks at the flag before each of its reads: it ends soon.
    read.stop = true;
    reader.join();
    if (!cut.empty()) return platform::ImageStatus::Failure(cut);
    // out changes only on success. On a timeout, a stop or a failed read it keeps what it held.
    if (read.status) out.swap(read.picture);
    return read.status;
}

// Every format other than Jpeg is written as a bitmap.
const char* SavedExtension(SavedFormat format) { return format == SavedFormat::Jpeg ? ".jpg" : ".bmp"; }

SaveResult SaveImageFile(const TBitmap24& picture, const std::string& base, SavedFormat format,
                         AtomicFile::Existing existing) {
    SaveResult result;
    // Checked before any file is opened, so an empty picture leaves nothing on disk.
    if (picture.empty()) {
        result.detail = "no picture to save";
        return result;
    }
    const std::string stem = StripImageExtension(base);
    const std::string ext = SavedExtension(format);
    // With stem "snap" and Jpeg, the names tried are "snap.jpg", then "snap_1.jpg" up to
    // "snap_999.jpg", which makes 1000 names in all.
    for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
        const std::string path = suffix == 0 ? stem + ext : stem + "_" + std::to_string(suffix) + ext;
        AtomicFile file;
        // A failed Open ends the save; it does not move on to the next name.
        if (!file.Open(path)) {
            result.detail = path + ": " + std::strerror(file.Error());
            return result;
        }
        const platform::ImageStatus written = format == SavedFormat::Jpeg ? platform::WriteJpeg(picture, file.Stream())
                                                                          : platform::WriteBmp(picture, file.Stream());
        if (!written) {
            result.detail = path + ": " + written.detail;
            return result;  // the temporary file goes with `file`
        }
        if (file.Commit(existing)) {
            result.ok = true;
            result.path = path;
            return result;
        }
        // Only Keep with EEXIST tries the next name, and the picture is encoded again for it. Any
        // other commit error ends the save.
        if (existing == AtomicFile::Existing::Keep && file.Error() == EEXIST) continue;
        result.detail = path + ": " + std::strerror(file.Error());
        return result;
    }
    // All 1000 names were taken; the detail names the unnumbered path.
    result.detail = stem + ext + ": no free name";
    return result;
}

}  // namespace ovfiles
