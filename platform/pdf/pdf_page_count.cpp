#include "platform/pdf/pdf_page_count.h"

#include <qpdf/QPDF.hh>

#include <climits>
#include <exception>

namespace platform {

int PdfPageCount(const std::string& path) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        const auto count = pdf.getAllPages().size();
        return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace platform
