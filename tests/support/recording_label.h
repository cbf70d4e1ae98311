// On-screen labels for the main-window tests: they keep the texts they are asked to show.
#pragma once

#include "viewer/mainwindow/OnScreenLabel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ovtest {

// The texts kept in the label, read through the pointer the test keeps to it.
class RecordingLabel final : public OnScreenLabel {
public:
    QStringList texts;
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override {}
    void Afficher(const QString& text) override { texts << text; }
    void Placer() override {}
    void dismiss() override {}
};

// The texts kept in the test's own list, which outlives the window that owns the label.
class LabelInto final : public OnScreenLabel {
public:
    explicit LabelInto(std::vector<QString>& shown) : shown_(shown) {}
    void Apparence(const QString&, std::uint32_t, std::uint32_t) override {}
    void Afficher(const QString& text) override { shown_.push_back(text); }
    void Placer() override {}
    void dismiss() override {}

private:
    std::vector<QString>& shown_;
};

}  // namespace ovtest
