/*
 * Lays out relay records as a printed report with one A4 page per record. reportSourceOf collects
 * the selected rowids, and the source fetches each full record only when its page is drawn.
 * drawReportPage builds a PageWriter, which places text in millimetres from the printable area's
 * top-left corner, and lets RecordPage draw the record's sections top to bottom, followed by a
 * footer. drawRecordReport feeds a page range to a printer or PDF device whose painter is already
 * begun. renderReportPage draws a page onto an image, and writeRecordReportPdf writes a PDF file
 * through CheckedFile. fieldOf keeps a static cache that all pages share.
 */
#include "report_layout.h"

#include "checked_file.h"

#include "logic/page_fill.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>

#include <cmath>
#include <memory>
#include <vector>

namespace records {

namespace {

constexpr double MarginMm = 12.7;
// The printable area is the A4 sheet less a margin on each side: 210 − 25.4 = 184.6 mm wide and
// 297 − 25.4 = 271.6 mm high.
constexpr double WidthMm = 210.0 - 2 * MarginMm;
constexpr double HeightMm = 297.0 - 2 * MarginMm;
// Vertical step for each caption line; every caption2 adds one more step.
constexpr double RowMm = 4.2;
constexpr double FooterMm = 5.0;

// Chooses how valueOf formats a field: as plain text with an optional unit, through
// reportRevisionName, or as Enabled/Disabled through reportFlagText.
enum class Show { Value, Revision, Flag };

// One row of a caption column: a caption (a second caption line when given) and what follows
// it. The value stands on the caption's first line.
struct Item {
    const char* caption;
    const char* field;
    // When set, it is appended to the value after a space, so 30 with "%" prints as "30 %".
    const char* unit = nullptr;
    Show show = Show::Value;
    // Printed on the following line at the caption's x with no value beside it.
    const char* caption2 = nullptr;
};

// Each array prints top to bottom in this order, with captions at one x and values at another, as
// given to RecordPage::column.
const Item calibrationLeft[] = {
    {"I-Red Factor", "C_I_RedFactor"},
    {"I-White Factor", "C_I_WhiteFactor"},
    {"I-Blue Factor", "C_I_BlueFactor"},
    {"Earth Leakage ", "C_EL_Gradient", nullptr, Show::Value, "Gradient"},
    {"Voltage Factor", "C_V_Factor"},
    {"PTC Reference", "C_PTC_Ref"},
};
const Item calibrationRight[] = {
    {"Software Revision", "C_SoftwareRev", nullptr, Show::Revision},
    {"Req/YZT Number", "R_Req_YZTNr"},
    {"Module Serial Number", "R_ModuleSerialNr"},
    {"KPX Sub Number", "R_KPXSubNr"},
    {"WXLN Sub Number", "R_WXLNSubNr"},
    {"WXDF Sub Number", "R_WXDFSubNr"},
    {"Additional Sub Number", "R_AdditionalSubNr"},
};
const Item settingsLeft[] = {
    {"Maximum Load % CT Ratio", "S_MaxLoadSetting", "%"},
    {"Minimum Load % Is", "S_MinLoadSetting", "%"},
    {"Thermal Curve Class", "S_ThermalCurveClass", "S"},
    {"Earth Leakage Trip Level", "S_EL_TripLevel", "mA"},
    {"Earth Leakage Trip Delay", "S_EL_TripDelay", "S"},
    {"Line Voltage Setting", "S_LineVoltage", "V"},
    {"Thermal Reset Auto", "S_AutoManualSwitch", nullptr, Show::Flag},
    {"Minimum Load Trip", "S_MinLoadDisable", nullptr, Show::Flag},
    {"Minimum Load Auto Reset", "S_MinLoadAutoReset", nullptr, Show::Flag},
    {"Under Voltage Trip", "S_UV_TripDisable", nullptr, Show::Flag},
    {"Fail Safe", "S_FailsafeDisable", nullptr, Show::Flag},
    {"Unbalanced Load", "S_UnbalDisable", nullptr, Show::Flag},
    {"Phase Rotation Trip", "S_PhaseRotationDisable", nullptr, Show::Flag},
    {"Running Stall Trip", "S_RunStallDisable", nullptr, Show::Flag},
};
const Item settingsRight[] = {
    {"PTC Trip Delay", "S_PTC_TripDelay", "S"},
    {"PTC Trip Level", "S_PTC_TripLevel", "Ohm"},
    {"Unbalanced Trip Level", "S_UnbalTripLevel", "%"},
    {"Unbalanced Trip Delay", "S_UnbalTripDelay", "S"},
    {"Minimum Load Trip Delay", "S_MinLoadTripDelay", "S"},
    {"Minimum Load Reset Delay", "S_MinLoadResetDelay"},
    {"Earth Leakage Trip", "S_EL_TripDisable", nullptr, Show::Flag},
    {"PTC 1 Trip", "S_PTC_1_Disable", nullptr, Show::Flag},
    {"PTC 2 Trip", "S_PTC_2_Disable", nullptr, Show::Flag},
    {"PTC 3 Trip", "S_PTC_3_Disable", nullptr, Show::Flag},
    {"Over Voltage Trip", "S_OV_TripDisable", nullptr, Show::Flag},
    {"Single Phase Trip", "S_SinglePhaseDisable", nullptr, Show::Flag},
    {"Earth Fault Trip", "S_EarthFaultDisable", nullptr, Show::Flag},
    {"Short Circuit Trip", "S_ShortCircuitDisable", nullptr, Show::Flag},
};
const Item counters[] = {
    {"Running Hours", "L_RunHourCntr"},
    {"Trip Fault Counter", "L_TripFaultCntr"},
    {"Start Up Counter", "L_StartUpCntr"},
};
const Item optionsLeft[] = {
    {"In Service Option", "IO_Control_D"},
    {"Extended Option R2", "IO_ExtRelay2"},
    {"Extended Option R3", "IO_ExtRelay3"},
};
const Item optionsRight[] = {
    {"R3 - PTC Alarm", "IO_R3_PTC"},
    {"R3 - Unbalanced ", "IO_R3_UB", nullptr, Show::Value, "Alarm"},
    {"R3 - Minimum Load ", "IO_R3_ML", nullptr, Show::Value, "Alarm"},
    {"R3 - Overload ", "IO_R3_OL", nullptr, Show::Value, "Alarm"},
};

// One line of the fault history: the fault name at 35 mm, then "on" and its date, then "@" and its
// time, with caption2 wrapping onto the next line.
struct Fault {
    const char* caption;
    const char* caption2;
    const char* name;
    const char* date;
    const char* time;
};
const Fault faults[] = {
    {"Most Recent Fault :", nullptr, "L_LastFault1", "L_LF1Date", "L_LF1Time"},
    {"Previous Fault :", nullptr, "L_LastFault2", "L_LF2Date", "L_LF2Time"},
    {"Post Previous Fault ", ":", "L_LastFault3", "L_LF3Date", "L_LF3Time"},
    {"Post, Post Previous ", "Fault :", "L_LastFault4", "L_LF4Date", "L_LF4Time"}};

QString latin(const char* s)
{
    return QString::fromLatin1(s);
}

// Draws texts at positions in millimetres from the top-left corner of the printable area.
class PageWriter {
public:
    explicit PageWriter(QPainter& painter) : p_(painter)
    {
        // Pixels per millimetre come from the device's vertical logical DPI and are used for both
        // axes, so 96 dpi gives about 3.78 px/mm.
        pxPerMm_ = painter.device()->logicalDpiY() / 25.4;
        QFont base(QStringLiteral("Sans Serif"));
        base.setStyleHint(QFont::SansSerif);
        base.setPointSizeF(8);
        fonts_[Body] = base;
        fonts_[Caption] = base;
        fonts_[Caption].setUnderline(true);
        fonts_[Heading] = base;
        fonts_[Heading].setPointSizeF(10);
        fonts_[Heading].setBold(true);
        fonts_[Heading].setUnderline(true);
        // The ascent is cached per font so that text() can treat y as the top of the text line,
        // while drawText expects the baseline.
        for (int i = 0; i < FontCount; ++i)
            ascent_[i] = QFontMetricsF(fonts_[i], painter.device()).ascent();
    }

    // FontCount sizes the font and ascent arrays and is never passed as a font.
    enum FontKind { Body, Caption, Heading, FontCount };

    void text(double xMm, double yMm, const QString& s, FontKind font = Body)
    {
        // Empty fields print nothing and leave the current font untouched.
        if (s.isEmpty())
            return;
        // The font is set only when it changes. Because current_ starts at -1, the first call
        // always sets it, and this relies on nothing else changing the painter's font in between.
        if (font != current_) {
            p_.setFont(fonts_[font]);
            current_ = font;
        }
        p_.drawText(QPointF(xMm * pxPerMm_, yMm * pxPerMm_ + ascent_[font]), s);
    }

private:
    QPainter& p_;
    double pxPerMm_ = 1;
    QFont fonts_[FontCount];
    double ascent_[FontCount] = {};
    int current_ = -1;
};

// The index of a field named by a constant of this file, looked up once per name.
int fieldOf(const char* name)
{
    // The cache is keyed by pointer value, not by text, which works because callers pass string
    // literals. The same name reached through another pointer gets its own entry, and the cache is
    // shared across all pages.
    static QHash<const char*, int> known;
    auto it = known.constFind(name);
    if (it == known.constEnd())
        it = known.insert(name, indexOf(latin(name)));
    return *it;
}

class RecordPage {
public:
    RecordPage(PageWriter& w, const RelayRecord& r) : w_(w), r_(r) {}

    // Draws the items downward from y and returns the y just below the last line. For example, 6
    // items with one caption2 take 7 × 4.2 = 29.4 mm.
    template <size_t N> double column(const Item (&items)[N], double x, double xValue, double y)
    {
        for (const Item& item : items) {
            w_.text(x, y, latin(item.caption));
            w_.text(xValue, y, valueOf(item, fieldOf(item.field)));
            y += RowMm;
            if (item.caption2) {
                w_.text(x, y, latin(item.caption2));
                y += RowMm;
            }
        }
        return y;
    }

    void draw()
    {
        // 1. Identification: four underlined captions above their values.
        const char* idFields[] = {"R_SerNo", "R_Type", "R_Desc", "R_LastUpdate"};
        const char* idCaptions[] = {"Relay Serial number", "Relay Type", "Relay Description",
                                    "Last Update"};
        // The x positions in mm of the four caption/value pairs; the values sit 5 mm below their
        // captions.
        const double idX[] = {0, 40, 70, 135};
        for (int i = 0; i < 4; ++i) {
            w_.text(idX[i], 0, latin(idCaptions[i]), PageWriter::Caption);
            w_.text(idX[i], 5, r_.text(fieldOf(idFields[i])));
        }

        // 2. Calibration.
        double y = 13;
        w_.text(0, y, QStringLiteral("Callibration Settings:"), PageWriter::Heading);
        y += 6;
        // Both columns start at y = 19, and each takes 7 lines, ending at 48.4, so the settings
        // heading lands 2 mm lower at 50.4.
        const double calibEnd =
            std::max(column(calibrationLeft, 0, 45, y), column(calibrationRight, 95, 140, y));

        // 3. Relay settings.
        y = calibEnd + 2;
        w_.text(0, y, QStringLiteral("Relay settings:"), PageWriter::Heading);
        y += 6;
        const double settingsEnd =
            std::max(column(settingsLeft, 0, 45, y), column(settingsRight, 95, 140, y));

        // 4. Last fault report.
        y = settingsEnd + 2;
        w_.text(0, y, QStringLiteral("Last Fault Report:"), PageWriter::Heading);
        y += 6;
        // The counters occupy the left column alone, and the fault lines follow directly beneath
        // them.
        y = column(counters, 0, 45, y);
        for (const Fault& f : faults) {
            w_.text(0, y, latin(f.caption));
            w_.text(35, y, r_.text(fieldOf(f.name)));
            w_.text(100, y, QStringLiteral("on"));
            w_.text(106, y, r_.text(fieldOf(f.date)));
            w_.text(128, y, QStringLiteral("@"));
            w_.text(133, y, r_.text(fieldOf(f.time)));
            y += RowMm;
            if (f.caption2) {
                w_.text(0, y, latin(f.caption2));
                y += RowMm;
            }
        }

        // 5. I/O map.
        y += 2;
        w_.text(0, y, QStringLiteral("I/O Mapping:"), PageWriter::Heading);
        y += 6;
        w_.text(0, y, QStringLiteral("Relay 2 Timer"));
        w_.text(25, y, r_.text(fieldOf("IO_Relay2Timer")));
        w_.text(95, y, QStringLiteral("Relay 3 Timer"));
        w_.text(120, y, r_.text(fieldOf("IO_Relay3Timer")));
        y += RowMm + 1;
        const int firstMap = fieldOf("IO_R2_0000");
        const int firstMap3 = fieldOf("IO_R3_0000");
        // Four columns of 8 rows: columns 0 and 1 belong to relay 2, columns 2 and 3 to relay 3.
        // This relies on each relay's 16 map fields following its _0000 field in field order. For
        // example, col 1, row 3 gives combination 11, captioned "R2_1011", which reads field
        // firstMap + 8 + 3.
        for (int col = 0; col < 4; ++col) {
            const int relay = col < 2 ? 2 : 3;
            const int base = (relay == 2 ? firstMap : firstMap3) + (col % 2) * 8;
            for (int row = 0; row < 8; ++row) {
                const int combination = (col % 2) * 8 + row;
                const QString caption =
                    QStringLiteral("R%1_%2").arg(relay).arg(combination, 4, 2, QLatin1Char('0'));
                // Columns start 46 mm apart (0, 46, 92, 138), with each value 16 mm right of its
                // caption.
                w_.text(col * 46.0, y + row * RowMm, caption);
                w_.text(col * 46.0 + 16, y + row * RowMm, r_.text(base + row));
            }
        }
        // Moves past the 8 map rows plus a 1 mm gap. The two option columns start at the same y,
        // and their ends are not used.
        y += 8 * RowMm + 1;
        column(optionsLeft, 0, 32, y);
        column(optionsRight, 95, 125, y);
    }

private:
    QString valueOf(const Item& item, int field) const
    {
        switch (item.show) {
        case Show::Revision:
            return reportRevisionName(r_.text(field));
        case Show::Flag:
            // A flag reads the stored value as an integer, so any non-zero value counts as set.
            return reportFlagText(latin(item.field), r_.values[size_t(field)].toInt() != 0);
        case Show::Value:
            break;
        }
        const QString value = r_.text(field);
        return item.unit ? value + u' ' + latin(item.unit) : value;
    }

    PageWriter& w_;
    const RelayRecord& r_;
};

void drawFooter(PageWriter& w, int page, const QDateTime& printedAt)
{
    // The footer sits 5 mm above the bottom of the printable area, at 266.6 mm, and the page
    // number starts 15 mm from the right edge, at 169.6 mm.
    const double y = HeightMm - FooterMm;
    w.text(0, y, QStringLiteral("Date :"));
    w.text(10, y, printedAt.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
    w.text(WidthMm - 25, y, QStringLiteral("Page :"));
    w.text(WidthMm - 15, y, QString::number(page));
}

} // namespace

QString reportRevisionName(const QString& storedCode)
{
    bool ok = false;
    // Only whole numbers from 0 to 255 pass, so "9.0" becomes code 9, while "9.5", "-1" or empty
    // text give "N/A".
    const double value = storedCode.trimmed().toDouble(&ok);
    if (!ok || value != std::floor(value) || value < 0 || value > 255)
        return QStringLiteral("N/A");
    const int code = int(value);
    const bool named =
        (code >= 8 && code <= 10) || (code >= 145 && code <= 153) || (code >= 161 && code <= 175);
    if (!named)
        return QStringLiteral("N/A");
    // The front end names the lettered codes in small letters; the report prints capitals.
    QString name = zkfront::RevisionName(code);
    name.back() = name.back().toUpper();
    return name;
}

QString reportFlagText(const QString& field, bool value)
{
    // S_AutoManualSwitch (matched in any letter case) is the one flag where set means Enabled. For
    // every other field set means Disabled, so S_FailsafeDisable = 1 prints "Disabled" and 0
    // prints "Enabled".
    const bool enables =
        field.compare(QLatin1String("S_AutoManualSwitch"), Qt::CaseInsensitive) == 0;
    return value == enables ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

void setReportPageLayout(QPagedPaintDevice& device)
{
    // The layout is given in millimetres, so the painter's origin is the printable corner that
    // PageWriter measures from; renderReportPage reproduces this with its translate.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                     QPageLayout::Millimeter));
}

ReportSource reportSourceOf(const RelayDatabase& db, const RecordQuery& query)
{
    // The stamp is the cheapest column to ask for beside the rowid.
    auto rowids = std::make_shared<std::vector<qint64>>();
    // Only rowids are kept up front. The lambda holds db by reference, so the database must
    // outlive the source, and the shared vector keeps the list alive in every copy of the source.
    const std::unique_ptr<QSqlQuery> rows = db.select(query, {0});
    while (rows->next())
        rowids->push_back(rows->value(0).toLongLong());
    return {int(rowids->size()),
            [&db, rowids](int row) { return db.record(rowids->at(size_t(row))); }};
}

int reportPageCount(const ReportSource& source)
{
    // An empty selection still yields one page, which carries only the footer.
    return std::max(1, source.count);
}

void drawReportPage(QPainter& painter, const ReportSource& source, int page,
                    const QDateTime& printedAt)
{
    // A new writer per page means the font is set afresh on each page's first text.
    PageWriter writer(painter);
    // A page outside 1 to count draws only its footer.
    if (page >= 1 && page <= source.count) {
        const RelayRecord record = source.record(page - 1);
        RecordPage(writer, record).draw();
    }
    drawFooter(writer, page, printedAt);
}

int drawRecordReport(QPainter& painter, QPagedPaintDevice& device, const ReportSource& source,
                     int fromPage, int toPage, const QDateTime& printedAt)
{
    const int pages = reportPageCount(source);
    // With 5 pages, a range of 0 to 9 clamps to 1 to 5 and returns 5, while 4 to 2 becomes 4 to 4
    // and returns 1, because toPage is never clamped below first.
    const int first = std::clamp(fromPage, 1, pages);
    const int last = std::clamp(toPage, first, pages);
    for (int page = first; page <= last; ++page) {
        // The first page is the one the begun painter already has open; every later page needs
        // newPage before drawing.
        if (page > first)
            device.newPage();
        drawReportPage(painter, source, page, printedAt);
    }
    return last - first + 1;
}

QImage renderReportPage(const ReportSource& source, int page, double dpi,
                        const QDateTime& printedAt)
{
    const double pxPerMm = dpi / 25.4;
    // The image covers the whole sheet at dpi, for example 794 × 1123 px at 96 dpi, and the
    // translate by the margin puts the printable area where the paged device would.
    QImage image(qRound(210.0 * pxPerMm), qRound(297.0 * pxPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Setting dots per metre makes the painter's logical DPI equal dpi, so PageWriter's px/mm and
    // the point-sized fonts scale together: 96 / 0.0254 ≈ 3780.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(MarginMm * pxPerMm, MarginMm * pxPerMm);
    drawReportPage(painter, source, page, printedAt);
    return image;
}

void writeRecordReportPdf(const QString& path, const ReportSource& source,
                          const QDateTime& printedAt, const ReportPdfSetup& setup)
{
    // The PDF engine does not check its writes: the file does, and keeps the earlier one
    // unless the whole report was written.
    suite::CheckedFile file(path, QStringLiteral(".pdf"));
    {
        // The inner block destroys the painter and writer before commit. Each throw inside it
        // skips the commit.
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("Print Database"));
        // A supplied page layout replaces the default A4 one, and a resolution of 0 or less keeps
        // the writer's own.
        if (setup.pageLayout)
            pdf.setPageLayout(*setup.pageLayout);
        else
            setReportPageLayout(pdf);
        if (setup.resolution > 0)
            pdf.setResolution(setup.resolution);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw ExportError(QStringLiteral("The PDF document could not be started."));
        drawRecordReport(painter, pdf, source, setup.fromPage, setup.toPage, printedAt);
        // A refused write is told with the system's reason by the commit.
        if (!painter.end() && file.failure() == 0)
            throw ExportError(QStringLiteral("The PDF document could not be written."));
    }
    file.commit();
}

} // namespace records
