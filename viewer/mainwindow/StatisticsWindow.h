// What the main window asks of the statistics window: shown or hidden by the settings, and
// refreshed from the histogram after every processed frame while it is shown.
#pragma once

class JHisto;

class StatisticsWindow {
public:
    virtual ~StatisticsWindow() = default;

    virtual bool isShown() const = 0;
    virtual void setShown(bool shown) = 0;
    // The histogram and statistics of the frame just processed.
    virtual void refresh(const JHisto& histo) = 0;
};
