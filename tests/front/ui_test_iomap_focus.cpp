// The I/O map page stops the poll when the user moves into a map control, and only then: the
// focus coming back to a control that had it is no edit.
#include "fake_serial_link.h"
#include "link/comps.h"
#include "ui/page_iomap.h"
#include "window_harness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zkfront;

TEST(IOMapFocus, OnlyAMoveIntoAMapControlStopsThePoll)
{
    suite::FakeSerialLink port;
    WindowHarness h;
    h.createForm(port);
    h.createComps();
    TComps& comps = *h.comps;
    PageIOMapWidget* page = h.form->pageIOMap;
    const struct {
        Qt::FocusReason reason;
        bool stops;
    } cases[] = {
        {Qt::MouseFocusReason, true},   {Qt::TabFocusReason, true},
        {Qt::BacktabFocusReason, true}, {Qt::ShortcutFocusReason, true},
        {Qt::OtherFocusReason, true},   {Qt::ActiveWindowFocusReason, false},
        {Qt::PopupFocusReason, false},  {Qt::MenuBarFocusReason, false},
    };
    for (QWidget* control :
         {static_cast<QWidget*>(page->findChild<QCheckBox*>(QStringLiteral("cbR2_5"))),
          static_cast<QWidget*>(page->findChild<QComboBox*>(QStringLiteral("Control_D")))}) {
        ASSERT_NE(control, nullptr);
        for (const auto& c : cases) {
            comps.Timer1->start();
            QFocusEvent in(QEvent::FocusIn, c.reason);
            QCoreApplication::sendEvent(control, &in);
            EXPECT_EQ(!comps.Timer1->isActive(), c.stops)
                << control->objectName().toStdString() << " reason " << int(c.reason);
        }
    }
}
