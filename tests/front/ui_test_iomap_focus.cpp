// The I/O map page stops the poll when the user moves into a map control, and only then: the
// focus coming back to a control that had it is no edit.
#include "fake_serial_link.h"
#include "link/comps.h"
#include "paths.h"
#include "scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/page_iomap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace zkfront;

TEST(IOMapFocus, OnlyAMoveIntoAMapControlStopsThePoll)
{
    QTemporaryDir dir;
    suite::Paths::setProgramDir(dir.path());
    suite::Paths::setCurrentDir(dir.path());
    suite::ScriptedDialogs dialogs;
    suite::FakeSerialLink port;
    auto form = std::make_unique<TForm1>(port);
    TComps comps(form->state());
    comps.setPort(&port);
    form->setComps(&comps);
    PageIOMapWidget* page = form->pageIOMap;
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
    form.reset();
    suite::Paths::setProgramDir({});
    suite::Paths::setCurrentDir({});
}
