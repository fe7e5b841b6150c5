// The about box of ZkFront: product, version and date; "OK" closes it.
#pragma once

#include <QDialog>

class QPushButton;

namespace zkfront {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QPushButton* OKButton;
};

} // namespace zkfront
