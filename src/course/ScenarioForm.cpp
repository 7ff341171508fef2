/*
 * Lists the courses of the scenario archive beside the description of the selected one and stores
 * the student's choice. Each showing runs FormShow, which reads the archive again into Items_ and
 * fills the list in the same order, so a list row is also an index into Items_. A row change leads
 * to ShowPage, which loads the note of that entry. OKBtnClick takes the course number from the
 * entry's member name, has the data module store it, and only then closes the page and opens the
 * course window.
 */
#include "ScenarioForm.h"

#include "CourseHooks.h"
#include "common/Cp1250.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "store/DataModule.h"
#include "ui/FocusMark.h"
#include "ui/HousePalette.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/PageParts.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"
#include "ui/help.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

TScenarioForm::TScenarioForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("ScenarioForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("scenario_bcg.bmp"));

    // The drawn panel spans (32, 62) to (768, 514): the list on the left, the description right.
    LabelCourseChoice = MakePageLabel(this, QStringLiteral("LabelCourseChoice"), QString(),
                                      QRect(52, 70, 280, 30), Qt::AlignLeft, PageFont(15, true), house::kInk);
    LabelCourseChoice->setText(QString::fromUtf8("Wybierz jeden z kursów:"));
    LabelCourseChoice->setWordWrap(true);
    ListCourses = new QListWidget(this);
    AddFocusMark(ListCourses);
    ListCourses->setObjectName(QStringLiteral("ListCourses"));
    ListCourses->setGeometry(52, 106, 270, 392);
    ListCourses->setFont(PageFont(15));
    ListCourses->setWordWrap(true);
    ListCourses->setSpacing(3);
    ListCourses->setFrameShape(QFrame::StyledPanel);
    ListCourses->setStyleSheet(
        house::Sheet("QListWidget { background: white; color: @navy; border: 1px solid @rule; }"
                     "QListWidget::item:selected { background: @accent; color: white; }"));
    // Mouse and keyboard selection both arrive here; FormShow blocks this signal while it refills
    // the list.
    connect(ListCourses, &QListWidget::currentRowChanged, this, [this] { ShowPage(); });
    connect(ListCourses, &QListWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });

    Panel1 = MakePageLabel(this, QStringLiteral("Panel1"), QString(), QRect(342, 70, 406, 30), Qt::AlignLeft,
                           PageFont(15, true), house::kInk);
    Panel1->setText(QStringLiteral("opis kursu"));
    View = new TTyHtmlView(this);
    View->setObjectName(QStringLiteral("HTMLViewer"));
    View->setGeometry(342, 106, 406, 392);
    // A click on the description must not take the keyboard away from the page, whose
    // keyPressEvent handles Enter, Escape and the arrows.
    View->setFocusPolicy(Qt::NoFocus);

    BtnHelp = MakeSkinButton(this, QStringLiteral("BtnHelp"), QStringLiteral("BtsHelp"),
                             QRect(40, 541, 140, 38), InterfaceArchive());
    BtnCancel = MakeSkinButton(this, QStringLiteral("BtnCancel"), QStringLiteral("BtnCancel"),
                               QRect(440, 541, 150, 38), InterfaceArchive());
    EnterButton = MakeSkinButton(this, QStringLiteral("EnterButton"), QStringLiteral("BtnOK"),
                                 QRect(610, 541, 150, 38), InterfaceArchive());
    connect(BtnHelp, &TTyButton::Click, this, &TScenarioForm::HelpBtnClick);
    connect(BtnCancel, &TTyButton::Click, this, &TScenarioForm::CancelBtnClick);
    connect(EnterButton, &TTyButton::Click, this, &TScenarioForm::OKBtnClick);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("ScenarioForm");
    Language_->Properties =
        QStringList{QStringLiteral("LabelCourseChoice.Caption"), QStringLiteral("Panel1.Caption")};
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();
    setFocusPolicy(Qt::StrongFocus);
}

void TScenarioForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

void TScenarioForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OKBtnClick();
        return;
    case Qt::Key_Escape:
        CancelBtnClick();
        return;
    // The page itself holds the focus after FormShow, so the arrows have to be passed on to the
    // list by hand.
    case Qt::Key_Up:
        StepListRow(ListCourses, -1);
        return;
    case Qt::Key_Down:
        StepListRow(ListCourses, 1);
        return;
    default:
        TPageForm::keyPressEvent(event);
    }
}

void TScenarioForm::FormShow() {
    UpdateSession(Translate("scenario"));
    // Stays -1 without a connected database or a logged student; the first row is selected then.
    int course = -1;
    if (DM && DM->Connected() && DM->TbStudent.Active()) {
        DM->FollowLoggedStudent();
        if (!DM->TbStudent.IsEmpty())
            course = DM->TbStudent.Current().AsInteger(QStringLiteral("COURSE"));
    }
    // Emptying and refilling the list would otherwise call ShowPage through currentRowChanged
    // while the list and Items_ can disagree. The block lasts until FormShow returns, which is why
    // ShowPage is called explicitly at the end.
    const QSignalBlocker block(ListCourses);
    ListCourses->clear();
    Items_.clear();
    try {
        Items_ = ListScenarios();
    } catch (const EZLBError& e) {
        const QString text =
            TranslateFormat("CourseArchiveError", {ScenarioArchivePath()}) + QLatin1Char('\n') + e.Report();
        View->setPlainText(text);
        // FormShow runs inside showEvent, so the modal message waits for the event loop and
        // appears after the page has been shown. The lambda holds its own copy of the text, and
        // with the form as context it is dropped if the form is destroyed first.
        QTimer::singleShot(0, this,
                           [text] { ShowMessageDialog(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); });
        return;
    }
    for (const TScenarioEntry& e : Items_)
        ListCourses->addItem(cp1250::Decode(e.Title));
    SelectIndex(course >= 1 && course <= int(Items_.size()) ? course - 1 : 0);
    ShowPage();
    setFocus();
}

int TScenarioForm::SelectedIndex() const {
    return ListCourses->currentRow();
}

void TScenarioForm::SelectIndex(int index) {
    // An index outside the list is ignored and the current row stays; with an empty list
    // SelectIndex(0) therefore does nothing.
    if (index >= 0 && index < ListCourses->count())
        ListCourses->setCurrentRow(index);
}

void TScenarioForm::ShowPage() {
    const int i = SelectedIndex();
    // The current row is -1 when nothing is selected, and the description is then emptied.
    if (i < 0 || i >= int(Items_.size())) {
        View->clear();
        return;
    }
    const QString note = cp1250::Decode(Items_[size_t(i)].Note);
    if (note.isEmpty()) {
        View->setPlainText(Translate("CourseNoNote"));
        return;
    }
    if (!View->LoadPage(note))
        ShowPageError(View, note);
}

void TScenarioForm::OKBtnClick() {
    const int i = SelectedIndex();
    // Without a selected row or an open student table nothing is stored, and the page still closes
    // and the course window opens.
    if (i >= 0 && i < int(Items_.size()) && DM && DM->Connected() && DM->TbStudent.Active()) {
        int course = 0;
        // The number is checked before the database is touched; a member name without one leaves
        // the page open for another choice.
        if (!ScenarioCourseNumber(Items_[size_t(i)].Member, course)) {
            ShowMessageDialog(TranslateFormat("CourseBadMember", {cp1250::Decode(Items_[size_t(i)].Member)}),
                              TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
        try {
            DM->FollowLoggedStudent();
            if (DM->TbStudent.IsEmpty())
                return;
            // A failed write throws EDBError and ends in the message below, so the course window
            // does not open as if the choice had been stored.
            DM->ChooseCourse(DM->TbStudent.Current().AsInteger(QStringLiteral("ID_STUDENT")), course);
        } catch (const EDBError& e) {
            ShowMessageDialog(Translate("CourseNotChosen") + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                              TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
    }
    ClosePage();
    // The hook is tested first because calling an empty std::function throws.
    if (CourseHooks().ShowCourse)
        CourseHooks().ShowCourse();
}

void TScenarioForm::CancelBtnClick() {
    CloseToReturnPage();
}

void TScenarioForm::HelpBtnClick() {
    ShowPopUpHelp(QStringLiteral("help\\help_scenario.htm"));
}
