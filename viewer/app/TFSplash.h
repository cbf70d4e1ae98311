// Splash window shown for one second while the program starts.
#pragma once

#include <QWidget>

class QLabel;

class TFSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFSplash(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* lblVersion = nullptr;
};
