// The main window's state that several parts of ZkFront share: the six relay data objects
// and the fields written by one part and read by another. The window owns the one instance;
// the link engine and the page logic take it by reference, so they run without widgets.
#pragma once

#include "relay/calib.h"
#include "relay/dp.h"
#include "relay/faults.h"
#include "relay/prosess.h"
#include "relay/rtc.h"
#include "relay/settings.h"

#include <QDateTime>
#include <QString>

namespace zkfront {

struct MainState {
    // Relay data objects, in the order they are created.
    TzkCalib Calib;
    TzkProsess Prosess;
    TzkSettings Settings;
    TzkRTC RTC;
    TzkDP DP;
    TzkFaults Faults;

    QString InstPath;
    QString LogPath;

    bool SendNext = false;  // the next read request may go out at the next poll tick
    int PollStep = 0;       // step of the poll cycle, 0..16
    bool LinkAlive = false; // a reply group began since the last watchdog tick
    QString LastCommand;    // the last settings or calibration write
    bool AckReceived = false;
    int CounterKind = 0;    // 1, 2 or 3: counter being written
    QString CounterText;    // the counter value being written, 6 digits
    quint8 CounterChange = 0;
    QString IOMapSent;      // the I/O-map frame last sent, 28 characters
    QString IOMapReceived;  // the relay's last I/O-map report, 27 digits
    int DownloadStep = 0;
    QString FirmwareFile;
    quint16 FirmwareSize = 0;
    bool SiteToolMode = false;
    int Page = 0; // notebook page shown; the window keeps it current
    bool ProfiSendEnabled = false;

    // "Connected!" is shown: actual values came since the watchdog last found the link silent.
    bool Connected = false;
    // When a reply group last began; invalid before the first.
    QDateTime LastRead;
};

} // namespace zkfront
