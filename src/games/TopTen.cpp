/*
 * One form class builds, fills and closes the high-score page of two games; the TGame given at
 * construction picks the labels, positions, table and help page. The constructor places the fixed
 * labels and ten empty row pairs. Each show event then runs FormShow, which clears the rows and
 * reads them again through the shared DM, so a page shown twice has fresh rows. The score and
 * level of the finished game come separately through SetScore and SetLevel, and FormShow leaves
 * those two labels alone.
 */
#include "TopTen.h"

#include "common/Cp1250.h"
#include "common/translations.h"
#include "store/DataModule.h"
#include "store/Schema.h"
#include "ui/HousePalette.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>

namespace {

// The page keeps the "Arial" of its design (drawn by its Liberation twin).
QFont ScoreFont(int pixelSize, bool bold) {
    return PageFont(pixelSize, bold, QStringLiteral("Arial"));
}

} // namespace

// The object name set here also becomes the language section below, so the two pages are
// translated separately.
TTopTenForm::TTopTenForm(TGame game, QWidget* parent) : TPageForm(parent), Game_(game) {
    const bool gallery = game == TGame::Gallery;
    setObjectName(gallery ? QStringLiteral("GalleryTopTenForm") : QStringLiteral("BomberTopTenForm"));
    resize(800, 600);
    SetPageBackground(QStringLiteral("topten_bcg.bmp"));

    // "twój wynik" and the score (and the bomber's level) at the top of the panel, the ten rows in its
    // striped part below.
    LabelYourScore =
        MakePageLabel(this, QStringLiteral("LabelYourScore"), QStringLiteral("twój wynik:"),
                      QRect(181, 128, 300, 24), Qt::AlignLeft, ScoreFont(20, true), house::kAccent);
    // The level takes the left of this line on the bomber page and pushes the score right: its
    // caption starts at 371 and its value at 461, against 181 and 271 for the gallery.
    int scoreX = 181;
    if (!gallery) {
        LabelLevel = MakePageLabel(this, QStringLiteral("LabelLevel"), QStringLiteral("poziom:"),
                                   QRect(181, 156, 90, 22), Qt::AlignLeft, ScoreFont(16, false), house::kInk);
        LevelLabel = MakePageLabel(this, QStringLiteral("LevelLabel"), QStringLiteral("0"),
                                   QRect(271, 156, 80, 22), Qt::AlignLeft, ScoreFont(16, true), house::kInk);
        scoreX = 371;
    }
    LabelScoreCaption = MakePageLabel(
        this, gallery ? QStringLiteral("Label4") : QStringLiteral("LabelPonits"), QStringLiteral("punkty:"),
        QRect(scoreX, 156, 90, 22), Qt::AlignLeft, ScoreFont(16, false), house::kInk);
    ScoreLabel =
        MakePageLabel(this, QStringLiteral("ScoreLabel"), QStringLiteral("0"),
                      QRect(scoreX + 90, 156, 120, 22), Qt::AlignLeft, ScoreFont(16, true), house::kInk);
    LabelTopTen =
        MakePageLabel(this, QStringLiteral("LabelTopTen"), QStringLiteral("dziesięć najlepszych wyników:"),
                      QRect(181, 184, 440, 22), Qt::AlignLeft, ScoreFont(17, true), house::kAccent);

    const int nameX = gallery ? 181 : 178;
    const int rowScoreX = gallery ? 524 : 526;
    const int top = gallery ? 216 : 214;
    // Rows are 28 pixels apart: the gallery's last row (k = 9) starts at 216 + 252 = 468.
    for (int k = 0; k < 10; ++k) {
        Names[size_t(k)] = MakePageLabel(this, QStringLiteral("Name%1").arg(k), QString(),
                                         QRect(nameX, top + 28 * k, 305, 18), Qt::AlignRight,
                                         ScoreFont(15, false), house::kInk);
        Scores[size_t(k)] = MakePageLabel(this, QStringLiteral("Score%1").arg(k), QString(),
                                          QRect(rowScoreX, top + 28 * k, 93, 18), Qt::AlignRight,
                                          ScoreFont(15, true), house::kInk);
    }
    // Must follow the loop above, as it writes to all twenty row labels.
    ResetRows();

    BtnOK = MakeSkinButton(this, QStringLiteral("BtnOK"), QStringLiteral("BtnOK"), QRect(593, 531, 150, 38),
                           InterfaceArchive());
    connect(BtnOK, &TTyButton::Click, this, &TTopTenForm::BtnOKClick);

    BtnHelp = MakeSkinButton(this, QStringLiteral("BtnHelp"), QStringLiteral("BtnHelp"),
                             QRect(58, 532, 150, 38), InterfaceArchive());
    connect(BtnHelp, &TTyButton::Click, this, &TTopTenForm::BtnHelpClick);

    Language_ = new TTyLanguage(this);
    Language_->Section = objectName();
    // The part before each dot is the object name of a label made above; renaming a label means
    // changing it here too. The number labels are left out because their text is set by code.
    Language_->Properties =
        gallery ? QStringList{QStringLiteral("LabelTopTen.Caption"), QStringLiteral("LabelYourScore.Caption"),
                              QStringLiteral("Label4.Caption")}
                : QStringList{QStringLiteral("LabelYourScore.Caption"), QStringLiteral("LabelLevel.Caption"),
                              QStringLiteral("LabelPonits.Caption"), QStringLiteral("LabelTopTen.Caption")};
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    // Lets the page itself hold the keyboard focus, which showEvent gives it so that Enter arrives
    // in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

void TTopTenForm::ResetRows() {
    const bool gallery = Game_ == TGame::Gallery;
    for (int k = 0; k < 10; ++k) {
        // The gallery's rows appear as they are filled; the bomber's show ".." and "0" until then.
        Names[size_t(k)]->setText(gallery ? QString() : QStringLiteral(".."));
        // Both texts are reset even where the labels are hidden, so nothing from an earlier fill
        // can reappear.
        Scores[size_t(k)]->setText(gallery ? QString() : QStringLiteral("0"));
        Names[size_t(k)]->setVisible(!gallery);
        Scores[size_t(k)]->setVisible(!gallery);
    }
}

void TTopTenForm::SetScore(int score) {
    ScoreLabel->setText(QString::number(score));
}

void TTopTenForm::SetLevel(int level) {
    // The gallery page has no level label, so there the call does nothing.
    if (LevelLabel)
        LevelLabel->setText(QString::number(level));
}

void TTopTenForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    // Filling happens on showing and not in the constructor, so scores stored since the page was
    // built are included.
    FormShow();
    setFocus();
}

void TTopTenForm::FormShow() {
    const bool gallery = Game_ == TGame::Gallery;
    UpdateSession(gallery ? QStringLiteral("TOP 10") : Translate("TOP10"));
    // Comes before the early returns below: without a connection, or after a failed query, the
    // page shows empty rows and not those of the previous visit.
    ResetRows();
    if (!DM || !DM->Connected())
        return;
    std::vector<TScoreRow> rows;
    try {
        rows = DM->TopList(gallery ? Schema::Gallery() : Schema::Bomber());
    } catch (const std::exception& e) {
        // The error is reported and the page stays usable with its reset rows.
        ShowNotice(QString::fromUtf8(e.what()));
        return;
    }
    // A list shorter than ten leaves the remaining rows as ResetRows set them: hidden for the
    // gallery, placeholders for the bomber. Rows past the tenth are ignored.
    for (size_t k = 0; k < rows.size() && k < 10; ++k) {
        // Names are stored as cp1250 bytes and must be decoded before Qt can show them.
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
    ShowPopUpHelp(Game_ == TGame::Gallery ? QStringLiteral("help\\help_topten_gal.htm")
                                          : QStringLiteral("help\\help_topten_bom.htm"));
}

void TTopTenForm::keyPressEvent(QKeyEvent* event) {
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter; both
    // act as OK, and other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BtnOKClick();
        return;
    }
    TPageForm::keyPressEvent(event);
}
