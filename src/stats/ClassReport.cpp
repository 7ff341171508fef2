/*
 * Draws the class report as a PDF with a QPainter on a QPdfWriter. WriteClassReportPdf first
 * checks that the path can be opened, then sets up the page and calls PaintStudent once per
 * student, starting a new page between students. PaintStudent works down the sheet with a running
 * y, so a change in the height of one block moves the blocks after it, while the title band and
 * the footer stay at fixed heights. A class without students still gives one page with a notice.
 */
#include "stats/ClassReport.h"

#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/SafeFormat.h"
#include "common/translations.h"
#include "stats/StatCharts.h"
#include "ui/HousePalette.h"
#include "ui/PageLabel.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

// Space and Enter have no visible glyph, so they get words. Other codes from 1 to 255 are read as
// cp1250, so 65 gives "A".
QString KeyName(int key) {
    if (key == 32)
        return Translate("Space");
    if (key == 13)
        return Translate("Enter");
    // The range check must come before the cast below: 321 would wrap to 65 and show as "A". Such
    // codes are printed as numbers.
    if (key < 1 || key > 255)
        return QString::number(key);
    return QString(QChar(cp1250::ToUnicode(static_cast<unsigned char>(key))));
}

// One student's page, in a 794 x 1123 coordinate space (A4 at 96 dots per inch).
void PaintStudent(QPainter& p, const statfig::TReportStudent& s, const TReportHeading& heading,
                  const QString& course, int pageNo, int pages) {
    // Content keeps 48 free at both sides: the full-width boxes are 698 wide and end at 746, which
    // is 794 - 48.
    const QRectF page(0, 0, 794, 1123);
    p.fillRect(QRectF(0, 0, page.width(), 70), house::kHeading);
    p.fillRect(QRectF(0, 70, page.width(), 4), house::kOrange);
    p.setPen(Qt::white);
    p.setFont(PageFont(22, true));
    p.drawText(QRectF(48, 0, 400, 70), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Typoria 2"));
    p.setFont(PageFont(15));
    p.drawText(QRectF(300, 0, 446, 70), Qt::AlignVCenter | Qt::AlignRight,
               heading.Group.isEmpty()
                   ? Translate("StatReportTitle")
                   : Translate("StatReportTitle") + QStringLiteral(" · ") + heading.Group);

    p.setPen(house::kInk);
    p.setFont(PageFont(28, true));
    p.drawText(QRectF(48, 100, 698, 44), Qt::AlignLeft | Qt::AlignVCenter, s.Student.Name);

    // The time covers all the student's practices, while speed and accuracy below come from the
    // last one only.
    double total = 0;
    for (const TRecord& r : s.Practices)
        total += r.AsFloat(QStringLiteral("DURATION"));
    QString speed, accuracy;
    // back() needs at least one practice. Without one both texts stay empty, and the row loop
    // prints a dash for an empty value.
    if (!s.Practices.empty()) {
        const TRecord& last = s.Practices.back();
        speed = SpeedText(last.AsFloat(QStringLiteral("CPM")));
        accuracy = SafeFormat(QStringLiteral("%.2f %%"), {last.AsFloat(QStringLiteral("ACCURACY"))});
    }
    const std::pair<QString, QString> rows[] = {
        {Translate("StatReportExercises"), QString::number(s.Practices.size())},
        {Translate("StatReportTime"), statfig::TotalTime(total)},
        {Translate("StatReportSpeed"), speed},
        {Translate("StatReportAccuracy"), accuracy},
        {Translate("StatReportCourse"), course},
    };
    // Five rows of 30 take y from 160 to 310. A row added to the table pushes the chart and the
    // key table down by 30.
    double y = 160;
    for (const auto& [caption, value] : rows) {
        p.setFont(PageFont(14));
        p.setPen(house::kInkSoft);
        p.drawText(QRectF(48, y, 260, 26), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p.setFont(PageFont(15, true));
        p.setPen(house::kInk);
        p.drawText(QRectF(310, y, 436, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   value.isEmpty() ? QStringLiteral("–") : value);
        y += 30;
    }

    y += 20;
    p.setFont(PageFont(17, true));
    p.setPen(house::kHeading);
    p.drawText(QRectF(48, y, 698, 28), Qt::AlignLeft | Qt::AlignVCenter, Translate("StatReportProgress"));
    y += 32;
    statfig::TProgress progress;
    {
        // The points keep the order of s.Practices, so the chart's history ends with the same
        // practice that gave the speed and accuracy above.
        std::vector<TPracticePoint> history;
        history.reserve(s.Practices.size());
        for (const TRecord& r : s.Practices)
            history.push_back({r.AsInteger(QStringLiteral("ID_PRACTICE")), r.AsDate(QStringLiteral("DATE")),
                               r.AsFloat(QStringLiteral("CPM")), r.AsFloat(QStringLiteral("ACCURACY"))});
        progress = statfig::BuildProgress(history);
    }
    PaintProgressChart(p, QRectF(48, y, 698, 300), progress);
    y += 306;
    // The legend of the chart.
    p.setFont(PageFont(11));
    const std::pair<QColor, QString> legend[] = {{house::kAccent, Translate("StatSeriesSpeedAvg")},
                                                 {house::kAmber, Translate("StatSeriesAccuracyAvg")}};
    // The two legend entries start at 92 and 392.
    double lx = 92;
    for (const auto& [colour, text] : legend) {
        p.fillRect(QRectF(lx, y + 6, 18, 3), colour);
        p.setPen(house::kInk);
        p.drawText(QRectF(lx + 24, y, 300, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        lx += 300;
    }
    y += 40;

    p.setFont(PageFont(17, true));
    p.setPen(house::kHeading);
    p.drawText(QRectF(48, y, 698, 28), Qt::AlignLeft | Qt::AlignVCenter, Translate("StatReportWeakest"));
    y += 34;
    const auto weakest = statfig::WeakestKeys(s.Profile);
    if (weakest.empty()) {
        p.setFont(PageFont(13));
        p.setPen(house::kInkSoft);
        p.drawText(QRectF(48, y, 698, 24), Qt::AlignLeft | Qt::AlignVCenter, Translate("StatReportNoKeys"));
    } else {
        const QString heads[] = {Translate("StatReportKey"), Translate("StatReportKeyAcc"),
                                 Translate("StatReportKeySpeed"), Translate("StatReportKeyCount")};
        // Columns are 180 apart. A cell's text starts 8 in and is 170 wide, so the first one ends
        // at 226, just before the next column at 228.
        const double cols[] = {48, 228, 408, 588};
        p.setFont(PageFont(12, true));
        p.setPen(house::kInkSoft);
        for (int c = 0; c < 4; ++c)
            p.drawText(QRectF(cols[c] + 8, y, 170, 24), Qt::AlignLeft | Qt::AlignVCenter, heads[c]);
        y += 26;
        p.setPen(QPen(house::kRule, 1));
        p.drawLine(QPointF(48, y), QPointF(746, y));
        // The first row starts at 768 and the footer rule is at 1070, so ten rows of 30 would fit.
        // There is no page break here for a longer list.
        for (size_t i = 0; i < weakest.size(); ++i) {
            const TKeyFigures& k = weakest[i];
            // The stripe is filled before the row's texts, which it would otherwise cover, and
            // starts one unit lower so that the rule above the first row stays visible.
            if (i % 2 == 0)
                p.fillRect(QRectF(48, y + 1, 698, 28), house::kStripe);
            p.setPen(house::kInk);
            p.setFont(PageFont(15, true));
            p.drawText(QRectF(cols[0] + 8, y, 170, 30), Qt::AlignLeft | Qt::AlignVCenter, KeyName(k.Key));
            p.setFont(PageFont(13));
            p.drawText(QRectF(cols[1] + 8, y, 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
                       SafeFormat(QStringLiteral("%.1f %%"), {k.Acc}));
            p.drawText(QRectF(cols[2] + 8, y, 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
                       SpeedText(k.Cpm, 0));
            p.drawText(QRectF(cols[3] + 8, y, 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(k.Cnt));
            y += 30;
        }
    }

    p.setPen(QPen(house::kRule, 1));
    p.drawLine(QPointF(48, 1070), QPointF(746, 1070));
    p.setFont(PageFont(11));
    p.setPen(house::kInkSoft);
    p.drawText(QRectF(48, 1076, 400, 20), Qt::AlignLeft | Qt::AlignVCenter, language::DateText(heading.Day));
    p.drawText(QRectF(446, 1076, 300, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2").arg(pageNo).arg(pages));
}

} // namespace

bool WriteClassReportPdf(const QString& path, const std::vector<statfig::TReportStudent>& students,
                         const TReportHeading& heading, QString* error) {
    {
        // QPdfWriter says nothing when it cannot create the file: find out first.
        QFile probe(path);
        // WriteOnly creates the file or empties an existing one, so an old report at this path is
        // gone from here on. The enclosing block ends before the writer is made, so the probe has
        // closed the file by then.
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    // Size, margins and resolution are set before begin() so that they already hold for the first
    // page.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // This ties the writer to PaintStudent's literal coordinates: 210 mm / 25.4 * 96 is about 794
    // and 297 mm gives about 1123. Another value would need the painter scaled.
    writer.setResolution(96);
    writer.setTitle(Translate("StatReportTitle"));
    writer.setCreator(QStringLiteral("Typoria 2"));
    // Declared after the writer, so on an early return the painter is destroyed before the device
    // it paints on.
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = Translate("StatReportPdfFailed");
        return false;
    }
    const int pages = std::max<int>(1, int(students.size()));
    if (students.empty()) {
        p.setFont(PageFont(16));
        p.drawText(QRectF(48, 100, 698, 40), Qt::AlignLeft, Translate("StatReportNoStudents"));
    }
    for (size_t i = 0; i < students.size(); ++i) {
        // begin() has already opened the first page; a call for student 0 would leave a blank
        // sheet in front.
        if (i > 0)
            writer.newPage();
        // Courses is matched by index and may be shorter than the students; a missing entry
        // becomes an empty course, printed as a dash.
        const QString course = i < size_t(heading.Courses.size()) ? heading.Courses[qsizetype(i)] : QString();
        PaintStudent(p, students[i], heading, course, int(i) + 1, pages);
    }
    // Ending explicitly gives a result to report, which the painter's destructor would drop.
    const bool ok = p.end();
    if (!ok && error)
        *error = Translate("StatReportPdfFailed");
    return ok;
}
