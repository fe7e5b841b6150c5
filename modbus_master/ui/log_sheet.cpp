/*
 * Shows a log as plain text in a main window. addLine appends one paragraph per call, lines()
 * reads the text back split at newlines, and the clear button empties it.
 */
#include "log_sheet.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace pollsim {

TForm4::TForm4(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Log Sheet"));
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Pasted or dropped text arrives as plain text, so lines() sees what is shown.
    RichEdit1->setAcceptRichText(false);
    setCentralWidget(RichEdit1);

    auto* tools = addToolBar(QStringLiteral("Tools"));
    tools->setMovable(false);
    // Two buttons of the tool bar have no job yet.
    for (const char* name : {"SpeedButton1", "SpeedButton2"}) {
        auto* b = new QToolButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(QLatin1String(name) == QLatin1String("SpeedButton1")
                                             ? QStyle::SP_DialogSaveButton
                                             : QStyle::SP_FileDialogContentsView));
        tools->addWidget(b);
    }
    sbClearLog = new QToolButton(tools);
    sbClearLog->setObjectName(QStringLiteral("sbClearLog"));
    sbClearLog->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    sbClearLog->setToolTip(QStringLiteral("Clear Log"));
    tools->addWidget(sbClearLog);
    connect(sbClearLog, &QToolButton::clicked, this, &TForm4::sbClearLogClick);
    setStatusBar(new QStatusBar(this));
    resize(640, 300);
}

void TForm4::addLine(const QString& line)
{
    RichEdit1->append(line);
}

QStringList TForm4::lines() const
{
    const QString text = RichEdit1->toPlainText();
    // An empty sheet gives no lines rather than the one empty string that split would return.
    // After two addLine calls the list has two entries.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TForm4::sbClearLogClick()
{
    RichEdit1->clear();
}

} // namespace pollsim
