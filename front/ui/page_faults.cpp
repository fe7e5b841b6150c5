/*
 * Builds the faults page: three counter values and the last start-up date and time in sunken
 * boxes, plus a read-only table for the last faults. attachCommands stores the state, link engine
 * and access-code callback, and only then adds the counter buttons, so before it the page shows
 * values but offers no commands. "Change" opens a counter's hidden edit panel, after askCode_
 * accepts a code when Site Tool Mode is off. "Send" passes the text to sendCounter and closes the
 * panel only on success, and Esc closes it without writing. "Clear Fault Record" hands the same
 * callback to clearFaultRecord.
 */
#include "ui/page_faults.h"

#include "link/comps.h"
#include "link/main_state.h"
#include "logic/relay_commands.h"
#include "ui/led.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zkfront {

namespace {

// A value shown in a sunken box, like the value boxes of the other pages.
QLabel* valueLabel(QWidget* parent, const QString& name, int minWidth)
{
    // Right alignment with a minimum width lines up numbers of different lengths in one column.
    QLabel* label = makeLabel(parent, name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(minWidth);
    label->setContentsMargins(4, 1, 4, 1);
    return label;
}

} // namespace

PageFaultsWidget::PageFaultsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageFaults"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    CommsLED4 = addCommsLed(this, layout, QStringLiteral("CommsLED4"));

    auto* top = new QHBoxLayout;
    auto* counters = new QGroupBox(QStringLiteral("Counters"), this);
    countersGrid = new QGridLayout(counters);
    countersGrid->setVerticalSpacing(4);
    lfaults1 = valueLabel(counters, QStringLiteral("lfaults1"), 70);
    lfaults2 = valueLabel(counters, QStringLiteral("lfaults2"), 70);
    lfaults3 = valueLabel(counters, QStringLiteral("lfaults3"), 70);
    int row = 0;
    // This order fixes grid rows 0 to 2, which createCounterCommands relies on when it places
    // counter k's buttons on row k - 1.
    for (auto [caption, label] :
         {std::pair{"Running hour counter", lfaults1}, std::pair{"Trip faults counter", lfaults2},
          std::pair{"Start up counter", lfaults3}}) {
        countersGrid->addWidget(new QLabel(QLatin1StringView(caption), counters), row, 0);
        countersGrid->addWidget(label, row, 1);
        ++row;
    }
    top->addWidget(counters, 0, Qt::AlignTop);

    auto* startUp = new QGroupBox(QStringLiteral("Last Start Up"), this);
    auto* stamp = new QGridLayout(startUp);
    lbStUpDate = valueLabel(startUp, QStringLiteral("lbStUpDate"), 90);
    lbStUpTime = valueLabel(startUp, QStringLiteral("lbStUpTime"), 90);
    stamp->addWidget(new QLabel(QStringLiteral("Date"), startUp), 0, 0);
    stamp->addWidget(lbStUpDate, 0, 1);
    stamp->addWidget(new QLabel(QStringLiteral("Time"), startUp), 1, 0);
    stamp->addWidget(lbStUpTime, 1, 1);
    top->addWidget(startUp, 0, Qt::AlignTop);
    top->addStretch();
    layout->addLayout(top);

    // The table starts with one row and takes no edits, selection or focus, so it only displays.
    sgLastFaults = new QTableWidget(1, 4, this);
    sgLastFaults->setObjectName(QStringLiteral("sgLastFaults"));
    sgLastFaults->verticalHeader()->hide();
    sgLastFaults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLastFaults->setSelectionMode(QAbstractItemView::NoSelection);
    sgLastFaults->setFocusPolicy(Qt::NoFocus);
    // Each row is the font height plus 6 pixels tall; the minimum height below is six such rows.
    sgLastFaults->verticalHeader()->setDefaultSectionSize(
        sgLastFaults->fontMetrics().height() + 6);
    // Up to 16 names in all: room for a handful, then it scrolls.
    sgLastFaults->setMinimumHeight(6 * (sgLastFaults->fontMetrics().height() + 6));
    layout->addWidget(sgLastFaults, 1);
}

void PageFaultsWidget::titleFaultGrid()
{
    sgLastFaults->setHorizontalHeaderLabels({QStringLiteral("GROUP"), QStringLiteral("LAST FAULTS"),
                                             QStringLiteral("DATE"), QStringLiteral("TIME")});
    QHeaderView* header = sgLastFaults->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
}

void PageFaultsWidget::attachCommands(MainState& state, TComps& comps,
                                      std::function<bool()> askCode)
{
    state_ = &state;
    comps_ = &comps;
    askCode_ = std::move(askCode);
    createCounterCommands();
}

// Panels and Edits hold an unused entry 0, so counter k indexes them directly, in step with
// FaultB, counterPanels, counterEdits and FaultBSend.
void PageFaultsWidget::createCounterCommands()
{
    QWidget* box = countersGrid->parentWidget();
    static constexpr const char* Panels[4] = {"", "RHCntrPanel", "TFCntrPanel", "SUCntrPanel"};
    static constexpr const char* Edits[4] = {"", "tbRHCntr", "tbTFCntr", "tbSUCntr"};
    for (int k = 1; k <= 3; ++k) {
        FaultB[k] = new QPushButton(QStringLiteral("Change"), box);
        FaultB[k]->setObjectName(QStringLiteral("FaultB%1").arg(k));
        countersGrid->addWidget(FaultB[k], k - 1, 2);

        counterPanels[k] = new QWidget(box);
        counterPanels[k]->setObjectName(QLatin1StringView(Panels[k]));
        auto* row = new QHBoxLayout(counterPanels[k]);
        row->setContentsMargins(0, 0, 0, 0);
        counterEdits[k] = new QLineEdit(counterPanels[k]);
        counterEdits[k]->setObjectName(QLatin1StringView(Edits[k]));
        counterEdits[k]->setMaxLength(5);
        // The width fits six zeros plus 12 pixels, one character more than the 5 the edit accepts.
        counterEdits[k]->setFixedWidth(
            counterEdits[k]->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        // The filter is what lets Esc close this counter's panel.
        counterEdits[k]->installEventFilter(this);
        FaultBSend[k] = new QPushButton(QStringLiteral("Send"), counterPanels[k]);
        FaultBSend[k]->setObjectName(QStringLiteral("FaultBSend%1").arg(k));
        row->addWidget(counterEdits[k]);
        row->addWidget(FaultBSend[k]);
        counterPanels[k]->hide();
        countersGrid->addWidget(counterPanels[k], k - 1, 3);

        // k is captured by value, so each button reports its own counter number.
        connect(FaultB[k], &QPushButton::clicked, this, [this, k] { FaultB1Click(k); });
        connect(FaultBSend[k], &QPushButton::clicked, this, [this, k] { FaultBSend1Click(k); });
    }
    auto* clear = new QPushButton(QStringLiteral("Clear Fault Record"), box);
    clear->setObjectName(QStringLiteral("FaultB4"));
    // Row 3 is the first free row below the three counters; the button spans columns 0 to 2.
    countersGrid->addWidget(clear, 3, 0, 1, 3);
    connect(clear, &QPushButton::clicked, this, &PageFaultsWidget::FaultB4Click);
    FaultB[4] = clear;
}

void PageFaultsWidget::FaultB1Click(int counter)
{
    if (!state_)
        return;
    // CounterChange is set before the prompt runs and stays set even if the code is refused. With
    // no callback, the panel never opens outside Site Tool Mode.
    if (!state_->SiteToolMode) {
        state_->CounterChange = 1;
        if (!askCode_ || !askCode_())
            return;
    }
    // In Site Tool Mode the panel opens at once, with focus in the edit ready for typing.
    counterPanels[counter]->show();
    counterEdits[counter]->setFocus();
}

void PageFaultsWidget::FaultBSend1Click(int counter)
{
    if (!state_)
        return;
    showErrors([&] {
        // The panel closes only when sendCounter returns true; otherwise it stays open with the
        // typed value.
        if (sendCounter(counter, counterEdits[counter]->text(), *state_, *comps_))
            counterPanels[counter]->hide();
    });
}

void PageFaultsWidget::FaultB4Click()
{
    if (!state_)
        return;
    // askCode_ is passed on so that clearFaultRecord can ask for the code itself.
    showErrors([this] { clearFaultRecord(*state_, *comps_, askCode_); });
}

bool PageFaultsWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in a counter edit closes its panel without writing.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Only the three counter edits react. The typed text stays in the edit for the next time
        // the panel opens.
        for (int k = 1; k <= 3; ++k) {
            if (watched == counterEdits[k]) {
                counterPanels[k]->hide();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zkfront
