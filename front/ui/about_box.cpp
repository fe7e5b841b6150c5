/*
 * Builds the about dialog as a fixed-size window that stays on top. It holds a teal panel of icons
 * and named text labels above a centred OK button that accepts the dialog.
 */
#include "ui/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zkfront {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ZK Rev 10"));
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // A plain widget paints no background unless told to, so without this the teal Window colour
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(0, 128, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(p);
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    // Both icons come from the application style's standard set, drawn at 32 by 32 pixels and
    // parented to the panel.
    const auto picture = [panel](QStyle::StandardPixmap which, const char* name) {
        auto* l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(QApplication::style()->standardIcon(which).pixmap(32, 32));
        return l;
    };
    layout->addWidget(picture(QStyle::SP_ComputerIcon, "ProgramIcon"));
    const auto text = [panel](const QString& t, const char* name) {
        auto* l = new QLabel(t, panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    layout->addWidget(text(QStringLiteral("VO Zedez"), "ProductName"));
    layout->addWidget(text(QStringLiteral("version 10.0.5.0"), "Version"));
    // Left empty; only its object name marks it.
    layout->addWidget(text(QString(), "Copyright"));
    layout->addWidget(text(QStringLiteral("Date 23-05-2005"), "Comments"));
    layout->addWidget(picture(QStyle::SP_DriveNetIcon, "Image1"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK also answers the Enter key.
    OKButton->setDefault(true);
    outer->addWidget(OKButton, 0, Qt::AlignHCenter);
    // Clicking OK closes the dialog as accepted.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace zkfront
