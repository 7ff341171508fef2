/*
 * Fills an HTML template with the student's name, date, course and latest figures, shows it and
 * prints it. Fill must succeed before there is anything to show or print: it reads and checks the
 * template, gathers the values with ReadValues, and keeps the finished HTML in Html_. The view
 * displays that text, while PrintTo lays the same text out afresh for the sheet, so screen and
 * paper have the same content. Printing goes through the shared printing module, which calls back
 * into PrintTo with the device and its resolution.
 */
#include "certificate.h"

#include "Scenario.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/TextFile.h"
#include "common/translations.h"
#include "store/DataModule.h"
#include "ui/HousePalette.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/Printing.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

namespace {

constexpr qint64 kTemplateMaxBytes = 1024 * 1024;
constexpr qreal kDocumentDpi = 96;
// In document units of 96 per inch: 38 / 96 * 2.54 is about 1.005 cm.
constexpr qreal kSheetMargin = 38; // 1 cm

QString Figure(double v) {
    return language::FixedNumber(v, 2);
}

} // namespace

// Works in one pass over the template, so a value that itself contains "#date" is not replaced
// again. In "Dla #name!" the match covers positions 4 to 8: "Dla " is copied, the name appended,
// `from` becomes 9, and the "!" follows after the loop.
QString FillCertificateTemplate(const QString& htmlTemplate, const TCertificateValues& v) {
    // Longer names first where one could begin another; all eight are distinct anyway.
    static const QRegularExpression placeholder(
        QStringLiteral("#(name|date|course|cpm|accuracy|sex1|sex2|sex3)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(htmlTemplate.size() + 256);
    qsizetype from = 0;
    auto it = placeholder.globalMatch(htmlTemplate);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(htmlTemplate).mid(from, m.capturedStart() - from);
        // Matching ignores letter case, so "#NAME" and "#Name" must be lowered before the
        // comparisons.
        const QString key = m.captured(1).toLower();
        QString value;
        if (key == QLatin1String("name"))
            value = v.Name;
        else if (key == QLatin1String("date"))
            value = v.Date;
        else if (key == QLatin1String("course"))
            value = v.Course;
        else if (key == QLatin1String("cpm"))
            value = Figure(v.Cpm);
        else if (key == QLatin1String("accuracy"))
            value = Figure(v.Accuracy);
        else if (key == QLatin1String("sex1"))
            value = v.Sex1;
        else if (key == QLatin1String("sex2"))
            value = v.Sex2;
        else
            value = v.Sex3;
        // Values are plain text: a name such as "A<B" goes in as "A&lt;B" and cannot turn into
        // markup.
        out += value.toHtmlEscaped();
        from = m.capturedEnd();
    }
    // The text after the last placeholder; a template without placeholders is copied whole here.
    out += QStringView(htmlTemplate).mid(from);
    return out;
}

void SetCertificateSexTexts(TCertificateValues& values, const QString& sex) {
    // Only an exact "M" selects the "a" texts; an empty value, as when no student is logged,
    // selects the "b" texts.
    const bool male = sex == QLatin1String("M");
    values.Sex1 = Translate(male ? "CERT01a" : "CERT01b");
    values.Sex2 = Translate(male ? "CERT02a" : "CERT02b");
    values.Sex3 = Translate(male ? "CERT03a" : "CERT03b");
}

TCertificateForm::TCertificateForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("CertificateForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("certificate_bcg.bmp"));

    View = new TTyHtmlView(this);
    View->setObjectName(QStringLiteral("HTMLViewer"));
    View->setGeometry(40, 70, 720, 436);
    View->setFocusPolicy(Qt::NoFocus);

    BtnPrint = MakeSkinButton(this, QStringLiteral("BtnPrint"), QStringLiteral("BtnPrint"),
                              QRect(230, 541, 150, 38), InterfaceArchive());
    EnterButton = MakeSkinButton(this, QStringLiteral("EnterButton"), QStringLiteral("BtnOK"),
                                 QRect(420, 541, 150, 38), InterfaceArchive());
    connect(BtnPrint, &TTyButton::Click, this, &TCertificateForm::PrintBtnClick);
    connect(EnterButton, &TTyButton::Click, this, &TCertificateForm::EnterButtonClick);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("CertificateForm");
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();
    setFocusPolicy(Qt::StrongFocus);
}

void TCertificateForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

void TCertificateForm::FormShow() {
    UpdateSession(Translate("certificate"));
    setFocus();
}

void TCertificateForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterButtonClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}

// Collects what can be had and never refuses: without a student the name stays empty and the
// figures are not looked up, but the date and course title are still filled in.
TCertificateValues TCertificateForm::ReadValues(int course) {
    TCertificateValues v;
    QString sex;
    int student = -1;
    if (DM && DM->Connected() && DM->TbStudent.Active()) {
        DM->FollowLoggedStudent();
        if (!DM->TbStudent.IsEmpty()) {
            const TRecord& r = DM->TbStudent.Current();
            student = r.AsInteger(QStringLiteral("ID_STUDENT"));
            v.Name = r.AsText(QStringLiteral("NAME"));
            sex = r.AsText(QStringLiteral("SEX"));
        }
    }
    // Written out in the interface language like every date the program shows ("3 stycznia 2027"):
    // the same certificate on every machine, whatever its locale.
    v.Date = language::DateText(Clock().Now().date());
    // The title as the course window shows it: from the archive, not from a loose file.
    v.Course = cp1250::Decode(ReadScenarioHeader(ScenarioMemberName(course)).Title);
    // A student number was read above only with DM connected, so DM needs no second test here.
    if (student >= 0) {
        try {
            const int practice = DM->LatestPractice(student);
            // No practice yet, or a practice whose row is not found, leaves both figures as they
            // were.
            if (practice > 0)
                if (const auto row = DM->PracticeRow(student, practice)) {
                    v.Cpm = row->AsFloat(QStringLiteral("CPM"));
                    v.Accuracy = row->AsFloat(QStringLiteral("ACCURACY"));
                }
        } catch (const EDBError&) {
            // a student whose figures cannot be read gets 0.00, as one without any exercise
        }
    }
    SetCertificateSexTexts(v, sex);
    return v;
}

bool TCertificateForm::Fill(const QString& templatePath, int course) {
    // Cleared first, so that after a failed Fill neither the view nor PrintTo still has the
    // previous certificate.
    Html_.clear();
    View->clear();
    const QString path = TTyHtmlView::PagePath(templatePath);
    std::string text;
    const TTextStatus status =
        path.isEmpty() ? TTextStatus::Missing : ReadTextFile(path, kTemplateMaxBytes, text);
    if (status != TTextStatus::Ok) {
        ShowMessageDialog(TextStatusMessage(status, path.isEmpty() ? templatePath : path, kTemplateMaxBytes),
                          TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The template goes to Qt's HTML parser as the help pages do, under the same bounds.
    if (const QString refusal = TTyHtmlView::PageRefusal(QByteArray::fromStdString(text), path);
        !refusal.isEmpty()) {
        ShowMessageDialog(refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    Html_ = FillCertificateTemplate(cp1250::Decode(text), ReadValues(course));
    View->setHtml(Html_);
    return true;
}

void TCertificateForm::PrintTo(QPagedPaintDevice& printer, int resolution) {
    // A separate document, because setting a page size on the view's own one would change the
    // layout on the screen; the default font is taken over so that both look alike.
    QTextDocument doc;
    doc.setDefaultFont(View->document()->defaultFont());
    doc.setHtml(Html_);
    // Laid out on the whole sheet in the document's own units (96 per inch), so the certificate
    // gets the margins of its template and no page numbers.
    const QRectF page = printer.pageLayout().paintRectPixels(resolution);
    // Turns device pixels into document units: at 1200 dots per inch a printable width of 9600
    // pixels becomes 9600 * 96 / 1200 = 768 units.
    const qreal scale = kDocumentDpi / resolution;
    doc.setPageSize(QSizeF(page.width() * scale, page.height() * scale));
    doc.setDocumentMargin(kSheetMargin);
    doc.print(&printer);
}

void TCertificateForm::PrintBtnClick() {
    QString error;
    TPrinting* printing = Printing(&error);
    if (!printing) {
        ShowMessageDialog(TranslateFormat("PrintModuleMissing", {error}), TMsgDlgType::mtError,
                          {TMsgDlgBtn::mbOK});
        return;
    }
    // Without a printer on this workstation the certificate goes into a PDF file.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unknown or not exist; the home folder takes its place.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    TPrintRequest request;
    request.DocName = Translate("certificate");
    request.PdfFile = QDir(folder).filePath(QStringLiteral("certyfikat.pdf"));
    // The callback uses this form and its Html_, so the form has to live for as long as the
    // request may paint.
    request.Paint = [this](QPagedPaintDevice& device, int resolution) { PrintTo(device, resolution); };
    const TPrintResult result = printing->Print(this, request);
    // Other outcomes bring no message from this page.
    if (result.Outcome == TPrintOutcome::SavedToPdf) {
        const QString file = result.PdfFile;
        // The file is looked for on disk before success is announced; the outcome alone does not
        // decide which message appears.
        if (QFileInfo(file).isFile())
            ShowNotice(TranslateFormat("CertificateSaved", {QDir::toNativeSeparators(file)}));
        else
            ShowMessageDialog(TranslateFormat("CertificateNotSaved", {QDir::toNativeSeparators(file)}),
                              TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TCertificateForm::EnterButtonClick() {
    // The page is closed before the hook runs, so whatever the hook opens comes after the return
    // page. The hook may be empty and is tested before the call.
    CloseToReturnPage();
    if (UiHooks().ExerciseFinished)
        UiHooks().ExerciseFinished();
}
