/*
 * Asks for a description, then stores the main window's current relay values and that description
 * as one new record in the relay database. Ok and Enter in the description both go through
 * OKbtnClick(): it may ask for confirmation first, then opens the database through the database
 * window, saves, closes it and closes the dialog only on success. The dialog's placement is
 * restored on each show made by the program and stored at destruction, but only if the dialog was
 * shown at least once.
 */
#include "save_db2.h"

#include "clock.h"
#include "db_form.h"
#include "dialogs.h"
#include "logic/save_values.h"
#include "ui/main_window.h"
#include "ui/page_actual.h"
#include "ui/page_iomap.h"
#include "window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace records {

TSaveDB2::TSaveDB2(zkfront::TForm1& main, TdbForm2& database, QWidget* parent)
    : QDialog(parent), main_(main), database_(database)
{
    setObjectName(QStringLiteral("SaveDB2"));
    setWindowTitle(QStringLiteral("Save Current Values"));

    Label1 = new QLabel(QStringLiteral("Drive Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A bold copy of the label's own font, so only the weight changes.
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    EdR_Desc = new QLineEdit(this);
    EdR_Desc->setObjectName(QStringLiteral("EdR_Desc"));
    Label1->setBuddy(EdR_Desc);

    // Builds each button with this dialog as parent and auto-default off.
    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        // Enter belongs to the description, which saves; no button takes it.
        b->setAutoDefault(false);
        return b;
    };
    OKbtn = button("OKbtn", "Ok");
    Button2 = button("Button2", "Cansel");
    Button3 = button("Button3", "Help");

    connect(OKbtn, &QPushButton::clicked, this, &TSaveDB2::OKbtnClick);
    // Cancel closes the dialog without saving anything.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the description goes down the same save path as Ok.
    connect(EdR_Desc, &QLineEdit::returnPressed, this, &TSaveDB2::EdR_DescKeyDown);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKbtn);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(EdR_Desc);
    layout->addLayout(buttons);
    resize(360, sizeHint().height());
}

TSaveDB2::~TSaveDB2()
{
    // A dialog that was never shown would store only its default geometry over the stored
    // placement.
    if (shownThisSession_)
        storePlacement(*this, QLatin1String(SaveDbFormKey));
}

void TSaveDB2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on un-minimising; only shows made
    // by the program restore the placement.
    if (!event->spontaneous())
        FormShow();
}

void TSaveDB2::FormShow()
{
    shownThisSession_ = true;
    restorePlacement(*this, QLatin1String(SaveDbFormKey));
}

// Reads the values from the main window's controls as they are displayed, not from the relay
// itself.
ShownValues TSaveDB2::shownValues() const
{
    ShownValues v;
    v.serialNo = main_.pageActual->ActualRP13->text();
    v.relayType = main_.pageActual->ActualRS6->text();
    v.description = EdR_Desc->text();
    v.r2Timer = main_.GetR2Timer();
    v.r3Timer = main_.GetR3Timer();
    const zkfront::PageIOMapWidget& io = *main_.pageIOMap;
    // The loop is bounded by r2Map's size, but the same index is used for r3Map, cbR2 and cbR3, so
    // each of them needs at least that many entries.
    for (std::size_t k = 0; k < v.r2Map.size(); ++k) {
        v.r2Map[k] = io.cbR2[k]->isChecked();
        v.r3Map[k] = io.cbR3[k]->isChecked();
    }
    v.controlD = io.Control_D->currentText();
    v.extRelay2 = io.Control_D_R2->currentText();
    v.extRelay3 = io.Control_D_R3->currentText();
    // The alarm boxes stand in the order ALF4 (PTC), ALF3, ALF2, ALF1 (overload).
    v.ptcAlarm = io.alarmBoxes[0]->isChecked();
    v.unbalAlarm = io.alarmBoxes[1]->isChecked();
    v.minLoadAlarm = io.alarmBoxes[2]->isChecked();
    v.overloadAlarm = io.alarmBoxes[3]->isChecked();
    return v;
}

void TSaveDB2::OKbtnClick()
{
    // Values stored while no relay answers would pass for a relay's current ones. Asked before
    // the database is opened: opening makes the file, and "No" leaves none behind.
    const QString question = notConnectedQuestion(main_.state());
    // An empty question means no confirmation is needed; on No, nothing is opened or stored.
    if (!question.isEmpty() && !suite::Dialogs::confirm(question))
        return;
    // OpenDB reports its own failure, which the isOpen check below picks up.
    database_.OpenDB();
    if (!database_.ZK_DB1.isOpen())
        return; // the reason is shown; the dialog stays with its description
    // The database is closed on both outcomes; on an error it is closed before the message, and
    // the dialog stays open.
    try {
        saveRecord(database_.ZK_DB1, saveValues(main_.state(), shownValues(), suite::Clock::now()));
    } catch (const RecordError& e) {
        database_.CloseDB();
        suite::Dialogs::error(e.message());
        return;
    }
    database_.CloseDB();
    // The dialog closes only after the record was stored.
    accept();
}

void TSaveDB2::EdR_DescKeyDown()
{
    // Enter gets the same confirmation and error handling as Ok.
    OKbtnClick();
}

} // namespace records
