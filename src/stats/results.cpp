#include "stats/results.h"

#include "common/Cp1250.h"
#include "common/SafeFormat.h"
#include "common/translations.h"
#include "stats/CommentBuilder.h"
#include "stats/levels.h"
#include "store/DataModule.h"
#include "ui/HousePalette.h"
#include "ui/PageParts.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <utility>

namespace {

// The drawn panel of "results_bcg.bmp" spans (60, 70) to (740, 510); the button shelf starts at 522.
constexpr int kRowTop = 92, kRowStep = 44, kRowHeight = 34;
constexpr int kNoticeHeight = 54;
constexpr int kNoticeMaxHeight = 150;
constexpr int kCaptionX = 76, kCaptionW = 250, kValueX = 344, kValueW = 190, kLevelX = 540, kLevelW = 180;

QRect RowRect(int row, int x, int w) {
    return QRect(x, kRowTop + row * kRowStep, w, kRowHeight);
}

void SetLevelText(QLabel* label, const QString& text) {
    label->setText(text);
    // A pill around the word, as wide as the word needs and no wider than its column.
    label->resize(std::min(kLevelW, label->sizeHint().width() + 8), label->height());
    // The badge is drawn only around a word: a speed no level covers leaves no empty frame.
    label->setVisible(!text.isEmpty());
}

} // namespace

TResultsForm::TResultsForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("ResultsForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("results_bcg.bmp"));

    const QFont captionFont = PageFont(16);
    const QFont valueFont = PageFont(20, true);
    const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;
    LabelLessonTime =
        MakePageLabel(this, QStringLiteral("LabelLessonTime"), QString::fromUtf8("czas trwania lekcji"),
                      RowRect(0, kCaptionX, kCaptionW), right, captionFont, house::kInkSoft);
    LabelSpeed = MakePageLabel(this, QStringLiteral("LabelSpeed"), QString::fromUtf8("szybkość pisania"),
                               RowRect(1, kCaptionX, kCaptionW), right, captionFont, house::kInkSoft);
    LabelCorrect = MakePageLabel(this, QStringLiteral("LabelCorrect"), QString::fromUtf8("poprawność"),
                                 RowRect(2, kCaptionX, kCaptionW), right, captionFont, house::kInkSoft);
    LabelErrors = MakePageLabel(this, QStringLiteral("LabelErrors"), QString::fromUtf8("ilość błędów"),
                                RowRect(3, kCaptionX, kCaptionW), right, captionFont, house::kInkSoft);
    Label7 = MakePageLabel(this, QStringLiteral("Label7"), QString(), RowRect(0, kValueX, kValueW), left,
                           valueFont, house::kInk);
    Label6 = MakePageLabel(this, QStringLiteral("Label6"), QString(), RowRect(1, kValueX, kValueW), left,
                           valueFont, house::kInk);
    Label8 = MakePageLabel(this, QStringLiteral("Label8"), QString(), RowRect(2, kValueX, kValueW), left,
                           valueFont, house::kInk);
    Label12 = MakePageLabel(this, QStringLiteral("Label12"), QString(), RowRect(3, kValueX, kValueW), left,
                            valueFont, house::kInk);

    // The level words stand in light badges to the right of their values.
    const QString badge = house::Sheet("QLabel { background: @badge; border: 1px solid @rule;"
                                       " border-radius: 13px; padding: 0px 12px; color: @accent; }");
    const QRect speedLevel = RowRect(1, kLevelX, kLevelW).adjusted(0, 4, 0, -4);
    const QRect accuracyLevel = RowRect(2, kLevelX, kLevelW).adjusted(0, 4, 0, -4);
    Label9 = MakePageLabel(this, QStringLiteral("Label9"), QString(), speedLevel, Qt::AlignHCenter,
                           PageFont(14, true), house::kAccent);
    Label11 = MakePageLabel(this, QStringLiteral("Label11"), QString(), accuracyLevel, Qt::AlignHCenter,
                            PageFont(14, true), house::kAccent);
    Label9->setStyleSheet(badge);
    Label11->setStyleSheet(badge);
    Label9->hide();
    Label11->hide();

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Bevel1"));
    rule->setGeometry(96, kRowTop + 4 * kRowStep + 6, 608, 1);
    rule->setFrameShape(QFrame::NoFrame);
    rule->setAutoFillBackground(true);
    QPalette rulePal = rule->palette();
    rulePal.setColor(QPalette::Window, house::kRule);
    rule->setPalette(rulePal);

    // The comment: borderless, read-only plain text on the white panel. It never takes the focus,
    // so Enter always reaches the page.
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(90, kRowTop + 4 * kRowStep + 18, 620, 510 - (kRowTop + 4 * kRowStep + 18) - 12);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(PageFont(15));
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memoPal.setColor(QPalette::Text, house::kInk);
    Memo1->setPalette(memoPal);

    // Above the comment when the figures could not be saved.
    LabelNotSaved = new QLabel(this);
    LabelNotSaved->setObjectName(QStringLiteral("LabelNotSaved"));
    LabelNotSaved->setTextFormat(Qt::RichText); // built from escaped text only
    LabelNotSaved->setWordWrap(true);
    LabelNotSaved->setGeometry(90, kRowTop + 4 * kRowStep + 14, 620, kNoticeHeight);
    LabelNotSaved->setFont(PageFont(14, true));
    LabelNotSaved->setStyleSheet(house::Sheet("QLabel { background: @warnfill; color: @warnink; border: 1px "
                                              "solid @warnborder; border-radius: 6px; padding: 4px 10px; }"));
    LabelNotSaved->hide();

    EnterButton = MakeSkinButton(this, QStringLiteral("EnterButton"), QStringLiteral("BtnOK"),
                                 QRect(325, 541, 150, 38), InterfaceArchive());
    connect(EnterButton, &TTyButton::Click, this, &TResultsForm::EnterButtonClick);

    // The OK face carries its own word, so only the row captions are translated.
    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("ResultsForm");
    Language_->Properties =
        QStringList{QStringLiteral("LabelLessonTime.Caption"), QStringLiteral("LabelSpeed.Caption"),
                    QStringLiteral("LabelCorrect.Caption"), QStringLiteral("LabelErrors.Caption")};
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    setFocusPolicy(Qt::StrongFocus);
}

void TResultsForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

namespace {
std::optional<TSaveOutcome>& NextOutcome() {
    static std::optional<TSaveOutcome> next;
    return next;
}
} // namespace

void TResultsForm::SetNextOutcome(TSaveOutcome outcome) {
    NextOutcome() = std::move(outcome);
}

void TResultsForm::FormShow() {
    if (std::optional<TSaveOutcome> outcome = std::exchange(NextOutcome(), std::nullopt)) {
        // The figures first: whatever the session report meets, the page is filled.
        ShowOutcome(*outcome);
        if (isVisible())
            setFocus();
        try {
            UpdateSession(Translate("results"));
        } catch (const EDBBusy&) {
            // The page already says the database is busy; the session timer pings again later.
            if (outcome->Status == TSaveStatus::Saved)
                throw;
        }
        return;
    }
    UpdateSession(Translate("results"));
    SetNotSavedMessage(QString());
    // After a failed first save the student may have no practice row at all.
    bool shown = false;
    if (DM && DM->TbPractice.Active() && !DM->TbPractice.IsEmpty()) {
        std::string name, sex;
        if (!DM->TbStudent.IsEmpty()) {
            name = DM->TbStudent.Current().AsString(QStringLiteral("NAME"));
            sex = DM->TbStudent.Current().AsString(QStringLiteral("SEX"));
        }
        ShowPractice(DM->TbPractice.Current(), name, sex);
        shown = true;
    }
    if (!shown)
        ShowNoPractice();
    if (isVisible())
        setFocus();
}

void TResultsForm::ShowOutcome(const TSaveOutcome& outcome) {
    std::string name, sex;
    try {
        if (outcome.Status == TSaveStatus::Saved && DM && DM->TbStudent.Active() &&
            !DM->TbStudent.IsEmpty()) {
            name = DM->TbStudent.Current().AsString(QStringLiteral("NAME"));
            sex = DM->TbStudent.Current().AsString(QStringLiteral("SEX"));
        }
    } catch (const std::exception&) {
        // the name is not part of the comment's wording; the figures are what matters here
    }
    ShowPractice(outcome.Practice, name, sex);
    SetNotSavedMessage(outcome.Status == TSaveStatus::Saved ? QString() : outcome.Message);
}

void TResultsForm::SetNotSavedMessage(const QString& message) {
    // The first line speaks to the student; the technical detail follows in smaller print.
    const int nl = message.indexOf(QLatin1Char('\n'));
    const QString head = nl < 0 ? message : message.left(nl);
    const QString detail = nl < 0 ? QString() : message.mid(nl + 1);
    LabelNotSaved->setText(detail.isEmpty() ? head.toHtmlEscaped()
                                            : head.toHtmlEscaped() + QStringLiteral("<br><small>") +
                                                  detail.toHtmlEscaped() + QStringLiteral("</small>"));
    LabelNotSaved->setToolTip(message);
    LabelNotSaved->setVisible(!message.isEmpty());
    // As tall as its lines need, the technical one included, and the comment below it.
    const QRect at = LabelNotSaved->geometry();
    const int height = message.isEmpty() ? kNoticeHeight
                                         : std::clamp(LabelNotSaved->heightForWidth(at.width()),
                                                      kNoticeHeight, kNoticeMaxHeight);
    LabelNotSaved->setGeometry(at.x(), at.y(), at.width(), height);
    const int memoTop = kRowTop + 4 * kRowStep + 18 + (message.isEmpty() ? 0 : height + 6);
    Memo1->setGeometry(90, memoTop, 620, 510 - memoTop - 12);
}

QString TResultsForm::TranslateCommentLine(const std::string& line) {
    const std::string key = CommentLineKey(line);
    if (!key.empty()) {
        const QString k = QString::fromLatin1(key.c_str());
        const QString text = Translate(k);
        if (text != k)
            return text;
    }
    return cp1250::Decode(line);
}

QString TResultsForm::FormatLessonTime(double seconds) {
    const int d = RoundHalfEven(seconds);
    return QString::asprintf("%02d min, %02d sec", d / 60, d % 60);
}

void TResultsForm::ShowPractice(const TRecord& practice, const std::string& name, const std::string& sex) {
    const double a = practice.AsFloat(QStringLiteral("ACCURACY"));
    const double s = practice.AsFloat(QStringLiteral("CPM"));
    Label8->setText(SafeFormat(QStringLiteral("%.2f %%"), {a}));
    FitWrappedText(Label6, SpeedText(s), 13); // "1087.90 chars/min" is wider than its column
    Label7->setText(FormatLessonTime(practice.AsFloat(QStringLiteral("DURATION"))));
    Label12->setText(QString::number(RoundHalfEven(practice.AsFloat(QStringLiteral("ERRORS")))));
    SetLevelText(Label11, cp1250::Decode(LevelCaption(AccuracyLevels, AccuracyLevelOf(a))));
    SetLevelText(Label9, cp1250::Decode(LevelCaption(SpeedLevels, SpeedLevelOf(s))));

    // One paragraph per line of the comment, a little apart so the three verdicts read separately;
    // the library writes English, the student reads his own language.
    QStringList lines;
    for (const std::string& line : BuildCommentLines(CommentRecordOf(practice, name, sex)))
        lines << TranslateCommentLine(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setBottomMargin(10);
    spaced.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spaced);
}

void TResultsForm::ShowNoPractice() {
    for (QLabel* l : {Label7, Label6, Label8, Label12})
        l->clear();
    SetLevelText(Label9, QString());
    SetLevelText(Label11, QString());
    Memo1->setPlainText(Translate("NoResults"));
}

void TResultsForm::EnterButtonClick() {
    CloseToReturnPage();
}

void TResultsForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EnterButtonClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}

std::string BuildComment() {
    if (!DM || !DM->TbPractice.Active() || DM->TbPractice.IsEmpty())
        return {};
    std::string name, sex;
    if (!DM->TbStudent.IsEmpty()) {
        name = DM->TbStudent.Current().AsString(QStringLiteral("NAME"));
        sex = DM->TbStudent.Current().AsString(QStringLiteral("SEX"));
    }
    return BuildComment(DM->TbPractice.Current(), name, sex);
}
