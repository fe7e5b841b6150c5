/*
 * Builds the start-up splash window: a fixed-size frameless panel with a painted gradient
 * backdrop, three captions and a progress bar, centred on the primary screen. Callers move the bar
 * forward with advance(), which repaints at once, so progress shows even while start-up work keeps
 * the event loop busy.
 */
#include "ui/splash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace zkfront {

namespace {

// The backdrop, drawn stretched over the panel at any size.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // White first, then a diagonal gradient inset by 6 pixels on each side, which leaves a
        // white border.
        p.fillRect(rect(), Qt::white);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0.0, QColor(0, 0, 96));
        g.setColorAt(0.6, QColor(0, 64, 128));
        g.setColorAt(1.0, QColor(0, 0, 32));
        p.fillRect(rect().adjusted(6, 6, -6, -6), g);
    }
};

QLabel* caption(QWidget* parent, const QString& text, const char* name, const QColor& color,
                int pointSize, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

TForm7::TForm7(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form7"));
    // Never shown (no caption bar), but task lists name the window by it.
    setWindowTitle(QStringLiteral("Brantis Selvard (Pty)Ltd.  -  ZK rev 10"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new Backdrop(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(40, 40, 20, 20);
    Label1 = caption(Panel1, QStringLiteral("VO ZEDEZ"), "Label1", QColor(0, 255, 0), 36, true);
    Label2 =
        caption(Panel1, QStringLiteral("for Windows"), "Label2", QColor(192, 192, 192), 18, false);
    Label3 = caption(Panel1, QStringLiteral("Revision 10"), "Label3", QColor(0, 128, 0), 18, true);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    // The stretch pushes the revision caption and the bar to the bottom while the title lines stay
    // at the top.
    layout->addStretch();
    layout->addWidget(Label3);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(220);
    layout->addWidget(ProgressBar1, 0, Qt::AlignRight);

    setFixedSize(612, 391);
    // Centring uses the fixed size set just above; without a primary screen the window keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TForm7::advance(int steps)
{
    // The new value is capped at the maximum of 100, so steps past the end leave the bar full.
    ProgressBar1->setValue(qMin(ProgressBar1->maximum(), ProgressBar1->value() + steps));
    repaint();
}

} // namespace zkfront
