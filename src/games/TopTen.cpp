#include "TopTen.h"

#include "common/Cp1250.h"
#include "common/translations.h"
#include "store/IScoreStore.h"
#include "store/Schema.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/PopUpHelp.h"
#include "ui/TyButton.h"
#include "ui/TyLang.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>

namespace {

const QColor kInk(0x1b, 0x2f, 0x4a);
const QColor kAccent(0x1d, 0x4a, 0x8a);

QLabel* Label(QWidget* parent, const QString& name, const QString& text, const QRect& at, Qt::Alignment align,
              int pixelSize, bool bold, const QColor& colour = kInk) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // student names come from the database
    label->setGeometry(at);
    label->setAlignment(align | Qt::AlignVCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

} // namespace

TTopTenForm::TTopTenForm(const TPageContext& context, TGame game, QWidget* parent)
    : TPageForm(context, parent), Game_(game) {
    const bool gallery = game == TGame::Gallery;
    setObjectName(gallery ? QStringLiteral("GalleryTopTenForm") : QStringLiteral("BomberTopTenForm"));
    resize(800, 600);
    SetPageBackground(QStringLiteral("topten_bcg.bmp"));

    // "twój wynik" and the score (and the bomber's level) at the top of the panel, the ten rows in its
    // striped part below.
    LabelYourScore = Label(this, QStringLiteral("LabelYourScore"), QStringLiteral("twój wynik:"),
                           QRect(181, 128, 300, 24), Qt::AlignLeft, 20, true, kAccent);
    int scoreX = 181;
    if (!gallery) {
        LabelLevel = Label(this, QStringLiteral("LabelLevel"), QStringLiteral("poziom:"),
                           QRect(181, 156, 90, 22), Qt::AlignLeft, 16, false);
        LevelLabel = Label(this, QStringLiteral("LevelLabel"), QStringLiteral("0"), QRect(271, 156, 80, 22),
                           Qt::AlignLeft, 16, true);
        scoreX = 371;
    }
    LabelScoreCaption =
        Label(this, gallery ? QStringLiteral("Label4") : QStringLiteral("LabelPonits"),
              QStringLiteral("punkty:"), QRect(scoreX, 156, 90, 22), Qt::AlignLeft, 16, false);
    ScoreLabel = Label(this, QStringLiteral("ScoreLabel"), QStringLiteral("0"),
                       QRect(scoreX + 90, 156, 120, 22), Qt::AlignLeft, 16, true);
    LabelTopTen = Label(this, QStringLiteral("LabelTopTen"), QStringLiteral("dziesięć najlepszych wyników:"),
                        QRect(181, 184, 440, 22), Qt::AlignLeft, 17, true, kAccent);

    const int nameX = gallery ? 181 : 178;
    const int rowScoreX = gallery ? 524 : 526;
    const int top = gallery ? 216 : 214;
    for (int k = 0; k < 10; ++k) {
        Names[size_t(k)] = Label(this, QStringLiteral("Name%1").arg(k), QString(),
                                 QRect(nameX, top + 28 * k, 305, 18), Qt::AlignRight, 15, false);
        Scores[size_t(k)] = Label(this, QStringLiteral("Score%1").arg(k), QString(),
                                  QRect(rowScoreX, top + 28 * k, 93, 18), Qt::AlignRight, 15, true);
    }
    ResetRows();

    BtnOK = new TTyButton(this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->SetFNameUp(QStringLiteral("BtnOK_up.bmp"));
    BtnOK->SetFNameDown(QStringLiteral("BtnOK_down.bmp"));
    BtnOK->SetFNameOver(QStringLiteral("BtnOK_over.bmp"));
    BtnOK->SetArchive(Archive());
    BtnOK->setGeometry(593, 531, 150, 38);
    connect(BtnOK, &TTyButton::Click, this, &TTopTenForm::BtnOKClick);

    BtnHelp = new TTyButton(this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    BtnHelp->SetFNameUp(QStringLiteral("BtnHelp_up.bmp"));
    BtnHelp->SetFNameDown(QStringLiteral("BtnHelp_down.bmp"));
    BtnHelp->SetFNameOver(QStringLiteral("BtnHelp_over.bmp"));
    BtnHelp->SetArchive(Archive());
    BtnHelp->setGeometry(58, 532, 150, 38);
    connect(BtnHelp, &TTyButton::Click, this, &TTopTenForm::BtnHelpClick);

    Language_ = new TTyLanguage(this);
    Language_->Section = objectName();
    Language_->Properties =
        gallery ? QStringList{QStringLiteral("LabelTopTen.Caption"), QStringLiteral("LabelYourScore.Caption"),
                              QStringLiteral("Label4.Caption")}
                : QStringList{QStringLiteral("LabelYourScore.Caption"), QStringLiteral("LabelLevel.Caption"),
                              QStringLiteral("LabelPonits.Caption"), QStringLiteral("LabelTopTen.Caption")};
    Language_->SetArchive(Archive());
    Language_->Loaded();

    setFocusPolicy(Qt::StrongFocus);
}

void TTopTenForm::ResetRows() {
    const bool gallery = Game_ == TGame::Gallery;
    for (int k = 0; k < 10; ++k) {
        // The gallery's rows appear as they are filled; the bomber's show ".." and "0" until then.
        Names[size_t(k)]->setText(gallery ? QString() : QStringLiteral(".."));
        Scores[size_t(k)]->setText(gallery ? QString() : QStringLiteral("0"));
        Names[size_t(k)]->setVisible(!gallery);
        Scores[size_t(k)]->setVisible(!gallery);
    }
}

void TTopTenForm::SetScore(int score) {
    ScoreLabel->setText(QString::number(score));
}

void TTopTenForm::SetLevel(int level) {
    if (LevelLabel)
        LevelLabel->setText(QString::number(level));
}

void TTopTenForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
    setFocus();
}

void TTopTenForm::FormShow() {
    const bool gallery = Game_ == TGame::Gallery;
    UpdateSession(gallery ? QStringLiteral("TOP 10") : Translate("TOP10"));
    ResetRows();
    IScoreStore* scores = Context().Scores;
    if (!scores || !scores->Connected())
        return;
    std::vector<TScoreRow> rows;
    try {
        rows = scores->TopList(gallery ? Schema::Gallery() : Schema::Bomber());
    } catch (const std::exception& e) {
        ShowNotice(QString::fromUtf8(e.what()));
        return;
    }
    for (size_t k = 0; k < rows.size() && k < 10; ++k) {
        Names[k]->setText(cp1250::Decode(rows[k].Name));
        Scores[k]->setText(QString::number(rows[k].Score));
        Names[k]->setVisible(true);
        Scores[k]->setVisible(true);
    }
}

void TTopTenForm::BtnOKClick() {
    CloseToReturnPage();
}

void TTopTenForm::BtnHelpClick() {
    ShowPopUpHelp(Context(), Game_ == TGame::Gallery ? QStringLiteral("help\\help_topten_gal.htm")
                                                     : QStringLiteral("help\\help_topten_bom.htm"));
}

void TTopTenForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BtnOKClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}
