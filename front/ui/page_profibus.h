#pragma once

#include "ui/pages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zkfront {

// Page 7 "Profibus Module".
class PageProfibusWidget : public QWidget {
    Q_OBJECT
public:
    explicit PageProfibusWidget(QWidget* parent = nullptr);
    QPlainTextEdit* MemoProcess;
    QPushButton* btSendEn;
    QLabel* lbProfiAdr;
    QLabel* lbModRev;
    QLabel* lbModSerial;
    ClickLabel* lbProfiMSerial;
    QLineEdit* edProfiSerial;
    QPushButton* btProfiSend;
};

} // namespace zkfront
