/*
 * Lets the user pick one of the device's capabilities (a size with its pixel format) and one frame
 * rate of that capability. Rows of the size box are capabilities_ indexes, and rows of the rate
 * box are indexes into the chosen capability's rates. capability() and rate() read both back, and
 * each size change refills the rate box.
 */
#include "viewer/capture/VideoFormatDialog.h"

#include "viewer/capture/device_dialog_layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

QString rateText(const platform::capture::FrameRate& r)
{
    // A whole rate such as 30/1 shows as "30 fps"; any other denominator shows value() with two
    // decimals.
    return r.den == 1 ? QStringLiteral("%1 fps").arg(r.num) : QStringLiteral("%1 fps").arg(r.value(), 0, 'f', 2);
}

QString sizeText(const platform::capture::StreamCapability& c)
{
    // JPEG streams are labelled JPEG; every other stream shows its pixel format.
    const QString kind = c.mediaType == "image/jpeg" ? QStringLiteral("JPEG") : QString::fromStdString(c.pixelFormat);
    return QStringLiteral("%1 x %2 (%3)").arg(c.width).arg(c.height).arg(kind);
}

}  // namespace

VideoFormatDialog::VideoFormatDialog(const QString& deviceName,
                                     std::vector<platform::capture::StreamCapability> capabilities,
                                     const platform::capture::StreamFormat& current, QWidget* parent)
    : QDialog(parent)
    , capabilities_(std::move(capabilities))
    , sizes_(new QComboBox)
    , rates_(new QComboBox)
{
    setWindowTitle(deviceName);
    sizes_->setObjectName(QStringLiteral("sizes"));
    rates_->setObjectName(QStringLiteral("rates"));
    for (const auto& c : capabilities_)
        sizes_->addItem(sizeText(c));
    // An out-of-range current capability keeps the box's default row.
    if (current.capability >= 0 && current.capability < sizes_->count())
        sizes_->setCurrentIndex(current.capability);
    fillRates(current.deviceRate);
    // Every size change refills the rate box from the newly chosen capability.
    connect(sizes_, &QComboBox::currentIndexChanged, this, [this] { fillRates(rate()); });

    auto* form = new QFormLayout;
    form->addRow(tr("Size"), sizes_);
    form->addRow(tr("Frame rate"), rates_);
    LayOutDeviceDialog(this, form);
}

int VideoFormatDialog::capability() const
{
    return sizes_->currentIndex();
}

platform::capture::FrameRate VideoFormatDialog::rate() const
{
    const int size = sizes_->currentIndex();
    const int index = rates_->currentIndex();
    if (size < 0 || index < 0)
        return {};
    // size is a valid index here because the size rows were built from capabilities_.
    const auto& rates = capabilities_[static_cast<std::size_t>(size)].rates;
    return index < static_cast<int>(rates.size()) ? rates[static_cast<std::size_t>(index)]
                                                  : platform::capture::FrameRate{};
}

void VideoFormatDialog::fillRates(const platform::capture::FrameRate& keep)
{
    rates_->clear();
    const int size = sizes_->currentIndex();
    if (size < 0)
        return;
    int chosen = 0;
    const auto& rates = capabilities_[static_cast<std::size_t>(size)].rates;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        rates_->addItem(rateText(rates[i]));
        // The first row is chosen when keep is unknown or matches no listed rate.
        if (keep.known() && rates[i] == keep)
            chosen = static_cast<int>(i);
    }
    // -1 when the capability lists no rate, so rate() then gives a default FrameRate.
    rates_->setCurrentIndex(rates.empty() ? -1 : chosen);
}
