#include "save_values.h"

#include "db/fields.h"

#include <QLocale>

namespace records {

QString notConnectedQuestion(const zkfront::MainState& state)
{
    if (state.Connected)
        return {};
    if (!state.LastRead.isValid())
        return QStringLiteral("ZkFront is not connected: no values have been read from the "
                              "relay. Save them anyway?");
    return QStringLiteral("ZkFront is not connected: these values were read at %1. Save them "
                          "anyway?")
        .arg(state.LastRead.toString(QStringLiteral("HH:mm:ss")));
}

QVariantList saveValues(const zkfront::MainState& state, const ShownValues& shown,
                        const QDateTime& now)
{
    const auto& calib = state.Calib;
    const auto& settings = state.Settings;
    const auto& faults = state.Faults;

    QVariantList v;
    v.reserve(PositionalFieldCount);
    v << now << shown.serialNo << shown.relayType << shown.description;
    v << state.Prosess.RelayModel() << calib.SoftwareRev() << calib.IRedFactor()
      << calib.IWhiteFactor() << calib.IBlueFactor() << calib.ELGradient() << calib.VFactor()
      << calib.PTCRef();
    v << settings.MaxLoadSetting() << settings.MinLoadSetting() << settings.ThermalCurveClass()
      << settings.ELTripLevel() << settings.ELTripDelay() << settings.LineVoltage()
      << settings.PTCTripLevel() << settings.PTCTripDelay() << settings.UnbalTripLevel()
      << settings.UnbalTripDelay() << settings.MinLoadTripDelay() << settings.MinLoadResetDelay();
    for (const QString& bits : {settings.OptionBits1(), settings.OptionBits2()})
        for (int bit = 0; bit < 8; ++bit)
            v << zkfront::TzkSettings::BitTest(bits, bit);
    v << faults.RunHours() << faults.TripFaults() << faults.StartUps();
    for (int n = 1; n <= 4; ++n)
        v << faults.FaultText(n) << faults.FaultDate(n) << faults.FaultTime(n);
    v << shown.r2Timer;
    for (bool ticked : shown.r2Map)
        v << ticked;
    v << shown.r3Timer;
    for (bool ticked : shown.r3Map)
        v << ticked;
    v << shown.controlD << shown.extRelay2 << shown.extRelay3;
    v << shown.ptcAlarm << shown.unbalAlarm << shown.minLoadAlarm << shown.overloadAlarm;

    // The data objects write real values with the user's decimal separator; the table keeps
    // numbers with a point, so a save under a comma locale is not refused.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        for (int i = 0; i < v.size(); ++i)
            if (fieldKind(i) == Kind::Number)
                v[i] = v[i].toString().replace(point, QLatin1String("."));
    return v;
}

qint64 saveRecord(RelayDatabase& db, QVariantList values)
{
    // The look-up of a free stamp and the insert under the same write lock: another program
    // saving at the same moment waits and then finds this stamp taken.
    RelayDatabase::Transaction transaction(db);
    values[0] = db.uniqueStamp(values[0].toDateTime());
    const qint64 rowid = db.insert(values);
    transaction.commit();
    return rowid;
}

} // namespace records
