// The log sheet: one line per failed multi-poll request, never saved.
#pragma once

#include <QMainWindow>
#include <QTextEdit>
#include <QToolButton>

namespace pollsim {

class TForm4 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    void addLine(const QString& line);
    QStringList lines() const;
    void sbClearLogClick();

    QTextEdit* RichEdit1;
    QToolButton* sbClearLog;
};

} // namespace pollsim
