// Page count of a PDF document, read with libqpdf; no converter run is needed for it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform {

// Number of pages of the document; 0 when the file cannot be read as a PDF (missing, not a
// regular file, not a PDF, damaged beyond repair, encrypted with a password we do not have)
// or when reading it takes longer than `limit` (a huge or endless-looking file of garbage) or
// `stopWaiting`, asked about every 50 ms while it reads, says so. Never waits on a FIFO or
// device named like a document.
int PdfPageCount(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(20),
                 const std::function<bool()>& stopWaiting = {});

}  // namespace platform
