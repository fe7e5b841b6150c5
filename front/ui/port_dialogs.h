// The port set-up dialog TFComP, which chooses the relay link's serial port, and the download
// options dialog TfDLOptions, whose five boxes choose the record groups a download writes.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace suite {
class IniFile;
class SerialLink;
} // namespace suite

namespace zkfront {

class TFComP : public QDialog {
    Q_OBJECT
public:
    // The list holds the serial ports the machine reports now; it is not refreshed later.
    explicit TFComP(suite::SerialLink& port, QWidget* parent = nullptr);

    // Selects the port's current name; a name not listed stands in the edit field.
    void FormShow();
    // Ends the dialog, then switches the port to the chosen name: an open port is closed and
    // reopened under it at once.
    void OKButtonClick();

    QComboBox* ComComboBox1;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    suite::SerialLink& port_;
};

class TfDLOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfDLOptions(suite::IniFile& ini, QWidget* parent = nullptr);

    // Each box from its key in section "DLOptions" (missing: false).
    void FormShow();
    // Each box's state to its key, "1" or "0"; a failed write is shown.
    void FormClose();

    QCheckBox* cbSetDL;
    QCheckBox* cbLFCDL;
    QCheckBox* cbIOmDL;
    QCheckBox* cbSerDL;
    QCheckBox* cbCalDL;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    suite::IniFile& ini_;
};

} // namespace zkfront
