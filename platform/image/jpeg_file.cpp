#include "platform/image/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports errors through a callback that must not return; we leave with longjmp to the
// function that set up the decoder. Those functions keep only trivially destructible locals
// between setjmp and the end of the decoding, as longjmp requires in C++.

namespace platform {

namespace {

// A progressive file can hold any number of scans, each a full pass over the coefficients;
// past this count it is refused (a tiny file could otherwise keep us busy for minutes).
constexpr int kMaxScans = 500;
constexpr int kRowBatch = 16;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (level -1) mean damaged data: a truncated file, a broken entropy stream. We refuse
// the picture rather than show a half-grey one. Trace messages (level >= 0) are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);
}

struct ProgressManager {
    jpeg_progress_mgr pub;
    ErrorManager* err;
};

void OnProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->progressive_mode && d->input_scan_number > kMaxScans) {
        auto* progress = reinterpret_cast<ProgressManager*>(cinfo->progress);
        std::snprintf(progress->err->message, sizeof progress->err->message, "more than %d scans", kMaxScans);
        std::longjmp(progress->err->jump, 1);
    }
}

constexpr const char* kStopped = "no longer waited for";

// Our reading of the file: libjpeg's stdio source, with a look at the stop flag before every read.
struct StoppableSource {
    jpeg_source_mgr pub;
    std::FILE* file;
    const ReadStop* stop;
    ErrorManager* err;
    bool started;  // a byte was read
    JOCTET buffer[4096];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StoppableSource*>(cinfo->src);
    if (src->stop != nullptr && src->stop->load()) {
        std::snprintf(src->err->message, sizeof src->err->message, "%s", kStopped);
        std::longjmp(src->err->jump, 1);
    }
    std::size_t n = std::fread(src->buffer, 1, sizeof src->buffer, src->file);
    if (n == 0) {
        if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // The end of the data: a warning (refused by OnMessage), as libjpeg's own source does.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->started = true;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillInput(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Returns nullptr on success, else the reason (in err.message or a fixed text).
const char* Decode(std::FILE* file, TBitmap24& out, ErrorManager& err, const ReadStop* stop) {
    jpeg_decompress_struct cinfo;
    ProgressManager progress;
    StoppableSource source;
    const char* volatile failure = nullptr;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
    progress.pub.progress_monitor = OnProgress;
    progress.err = &err;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return failure != nullptr ? failure : err.message;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress.pub;
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInput;
    source.pub.skip_input_data = SkipInput;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.file = file;
    source.stop = stop;
    source.err = &err;
    source.started = false;
    cinfo.src = &source.pub;
    jpeg_read_header(&cinfo, TRUE);
    if (!PictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return "picture size out of range";
    }
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
        cinfo.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&cinfo);
        return "unsupported colour space";
    }
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    if (cinfo.output_components != 3 || !out.setSize(width, height)) {
        failure = "cannot hold the picture";
        std::longjmp(err.jump, 1);
    }
    // The first scanline is the top row of the picture, the last row in memory.
    JSAMPROW rows[kRowBatch];
    while (cinfo.output_scanline < cinfo.output_height) {
        // A progressive picture is decoded here, after its file was read.
        if (stop != nullptr && stop->load()) {
            failure = kStopped;
            std::longjmp(err.jump, 1);
        }
        const int first = static_cast<int>(cinfo.output_scanline);
        int n = height - first < kRowBatch ? height - first : kRowBatch;
        for (int i = 0; i < n; ++i) rows[i] = out.row(height - 1 - first - i);
        jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
}

const char* Encode(const TBitmap24& picture, std::FILE* file, ErrorManager& err) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.message[0] = '\0';
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        return err.message;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);  // TRUE: baseline quantisation tables
    // 4:2:0: luma at full resolution, both chroma planes halved in each direction.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    const int height = picture.height();
    JSAMPROW rows[kRowBatch];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = static_cast<int>(cinfo.next_scanline);
        const int n = height - first < kRowBatch ? height - first : kRowBatch;
        // libjpeg takes non-const rows but only reads them.
        for (int i = 0; i < n; ++i) rows[i] = const_cast<JSAMPROW>(picture.row(height - 1 - first - i));
        jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return nullptr;
}

}  // namespace

ImageStatus ReadJpegFile(const std::string& path, TBitmap24& out, const ReadStop* stop) {
    std::string detail;
    std::FILE* file = OpenPictureFileForReading(path, detail);
    if (file == nullptr) return ImageStatus::Failure(detail);
    ErrorManager err;
    const char* failure = Decode(file, out, err, stop);
    std::fclose(file);
    if (failure != nullptr) return ImageStatus::Failure(path + ": " + failure);
    return {};
}

ImageStatus WriteJpeg(const TBitmap24& picture, std::FILE* file) {
    if (picture.empty()) return ImageStatus::Failure("no picture to write");
    ErrorManager err;
    const char* failure = Encode(picture, file, err);
    if (failure != nullptr) return ImageStatus::Failure(failure);
    if (std::ferror(file)) return ImageStatus::Failure("write error");
    return {};
}

}  // namespace platform
