// TCertificateForm, the certificate at the end of a course: an HTML template filled with the
// student's name, the date, the course title and the figures of his latest exercise, shown, printed
// on request (to a PDF file when there is no printer); OK finishes the course's certificate step.
#pragma once

#include "ui/PageForm.h"

#include <QDate>
#include <QString>

class QPagedPaintDevice;
class TTyButton;
class TTyHtmlView;
class TTyImage;
class TTyLanguage;

// The values a template's placeholders are replaced by, as plain text.
struct TCertificateValues {
    QString Name;
    QString Date;
    QString Course;
    double Cpm = 0;
    double Accuracy = 0;
    QString Sex1, Sex2, Sex3;
};

// Replaces "#name", "#date", "#course", "#cpm", "#accuracy", "#sex1", "#sex2" and "#sex3" (letter
// case ignored) in one pass over the template, each value escaped for HTML: a value is never read
// again as a placeholder or as markup. The figures are written with two decimals and a ".".
QString FillCertificateTemplate(const QString& htmlTemplate, const TCertificateValues& values);

// The gender texts: "CERT01a" to "CERT03a" for SEX "M", "CERT01b" to "CERT03b" for any other.
void SetCertificateSexTexts(TCertificateValues& values, const QString& sex);

class TCertificateForm : public TPageForm {
    Q_OBJECT
public:
    explicit TCertificateForm(const TPageContext& context, QWidget* parent = nullptr);

    // Fills the template (relative to the program folder) for the logged-on student and course
    // `course` and shows it. False, with the message shown, when the template cannot be read.
    bool Fill(const QString& templatePath, int course);
    // The values Fill uses, read from the database and the course's scenario.
    TCertificateValues ReadValues(int course) const;
    QString Html() const { return Html_; }

    // Print: the print dialog (pages from 1), then the certificate on the chosen printer or file.
    void PrintBtnClick();
    // Prints the shown certificate on a printer or PDF writer of `resolution` dots per inch
    // (tests print to a PDF file).
    void PrintTo(QPagedPaintDevice& printer, int resolution);
    void EnterButtonClick();
    void FormShow();

    TTyHtmlView* View = nullptr;
    TTyButton* BtnPrint = nullptr;
    TTyButton* EnterButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TTyImage* Background_ = nullptr;
    TTyLanguage* Language_ = nullptr;
    QString Html_;
};
