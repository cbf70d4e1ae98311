// Page count of a PDF document, read with libqpdf; no converter run is needed for it.
#pragma once

#include <string>

namespace platform {

// Number of pages of the document; 0 when the file cannot be read as a PDF (missing, not a
// PDF, damaged beyond repair, encrypted with a password we do not have).
int PdfPageCount(const std::string& path);

}  // namespace platform
