// PollSim's main window: one tab per Modbus function, the four read tabs with polling timers,
// the register image and the one master control (REZI1) that every window talks through.
//
// For the other windows: REZI1 is the control (call its Mb... members, then read
// LastErrorNumber()/LastErrorString()); RegisterImage.value(RegisterImage::F03, pos) is the
// F03 results block the multi-write grid prefills from (pos 0 to 20, empty outside).
#pragma once

#include "logic/master_control.h"
#include "logic/register_image.h"
#include "panel_status_bar.h"
#include "string_grid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace pollsim {

class ControlStatus;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows the menus show; set by start-up once they exist.
    struct {
        QWidget* Form2 = nullptr; // multi-poll
        QWidget* Form5 = nullptr; // multi-write
    } Windows;

    MasterControl REZI1;
    pollsim::RegisterImage RegisterImage;
    qint32 RxErrorCount = 0;

    // Handlers and timer jobs (the QTimers only call them).
    void FormShow();
    void btReadF01Click();
    void btReadF02Click();
    void btReadF03Click();
    void btReadF04Click();
    void btSendF16Click();
    void btSendF06Click();
    void btSendF05Click();
    void btSendF08Click();
    void edNumRegF16Change();
    void edNumRegF08Change();
    void edNumCoilF01Change();
    void edNumInputF02Change();
    void edNumRegF03Change();
    void edNumRegF04Change();
    void cbPollIntF01Click();
    void cbPollIntF02Click();
    void cbPollIntF03Click();
    void cbPollIntF04Click();
    void Timer1Timer() { btReadF01Click(); }
    void Timer2Timer() { btReadF02Click(); }
    void Timer3Timer() { btReadF03Click(); }
    void Timer4Timer() { btReadF04Click(); }
    void TabSheet9Show();
    void Multipoll1Click();
    void MultiWrite1Click();
    void CommSetup1Click();
    void Exit1Click();

    QTabWidget* PageControl1;
    // F16
    QSpinBox* edSlaveAddrF16;
    QLineEdit* edStartRegF16;
    QLineEdit* edNumRegF16;
    QPushButton* btSendF16;
    StringGrid* StringGrid1;
    // F06
    QSpinBox* edSlaveAddrF06;
    QLineEdit* edStartRegF06;
    QLineEdit* edValueF06;
    QPushButton* btSendF06;
    // F17
    QSpinBox* edSlaveAddrF08;
    QLineEdit* edStartRegF08;
    QLineEdit* edNumRegF08;
    QPushButton* btSendF08;
    StringGrid* StringGrid6;
    // F01 to F04
    QSpinBox* edSlaveAddrF01;
    QLineEdit* edStartCoilF01;
    QLineEdit* edNumCoilF01;
    QLineEdit* edPollIntF01;
    QCheckBox* cbPollIntF01;
    QPushButton* btReadF01;
    StringGrid* StringGrid2;
    QSpinBox* edSlaveAddrF02;
    QLineEdit* edStartInputF02;
    QLineEdit* edNumInputF02;
    QLineEdit* edPollIntF02;
    QCheckBox* cbPollIntF02;
    QPushButton* btReadF02;
    StringGrid* StringGrid3;
    QSpinBox* edSlaveAddrF03;
    QLineEdit* edStartRegF03;
    QLineEdit* edNumRegF03;
    QLineEdit* edPollIntF03;
    QCheckBox* cbPollIntF03;
    QPushButton* btReadF03;
    StringGrid* StringGrid4;
    QSpinBox* edSlaveAddrF04;
    QLineEdit* edStartRegF04;
    QLineEdit* edNumRegF04;
    QLineEdit* edPollIntF04;
    QCheckBox* cbPollIntF04;
    QPushButton* btReadF04;
    StringGrid* StringGrid5;
    // F05
    QSpinBox* edSlaveAddrF05;
    QSpinBox* edStartRegF05;
    QGroupBox* edValueF05;
    QRadioButton* rbOffF05;
    QRadioButton* rbOnF05;
    QPushButton* btSendF05;
    ControlStatus* REZI1Status;

    PanelStatusBar* StatusBar1;
    QTimer Timer1;
    QTimer Timer2;
    QTimer Timer3;
    QTimer Timer4;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing the main window ends the program, whichever other windows are open.
    void closeEvent(QCloseEvent* event) override;

private:
    struct ReadTab {
        void (MasterControl::*member)(int, int, int, std::span<qint16>);
        pollsim::RegisterImage::Block block;
        QSpinBox* slave;
        QLineEdit* start;
        QLineEdit* count;
        StringGrid* grid;
        bool countsFailures;
    };
    void buildTabs();
    void buildMenus();
    void readTab(const ReadTab& tab);
    // Labels `count` rows of `grid`; fills column 1 with "0", or with the block's values from
    // the number in `start` on when a prefill block is given.
    void countChanged(StringGrid* grid, QLineEdit* countEdit, const QString& label,
                      const pollsim::RegisterImage::Block* prefill, QLineEdit* start);
    void pollChanged(QCheckBox* box, QLineEdit* interval, QTimer& timer, bool f03);
    void openPort();
    void showResult() { StatusBar1->setPanelText(3, REZI1.LastErrorString()); }
    bool shown_ = false;
};

} // namespace pollsim
