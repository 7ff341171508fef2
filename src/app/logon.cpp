#include "logon.h"

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "panel.h"
#include "store/DataModule.h"
#include "ui/MsgDialog.h"
#include "ui/PageForm.h"
#include "ui/PageLabel.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>

namespace {

constexpr int kWidth = 420, kHeight = 320; // the size of "students_bcg.bmp"
constexpr int kBottomRow = 274;
constexpr int kNameLength = 45; // characters of student.NAME

void DefaultQuit() {
    // Closing the frame stores the last student and group and closes the database; then every
    // event loop, the modal ones included, ends.
    if (PanelForm)
        PanelForm->close();
    QCoreApplication::exit(0);
}

std::function<void()>& QuitHandler() {
    static std::function<void()> handler = DefaultQuit;
    return handler;
}

// A list entry's bookmark: the student row's key.
using TBookmark = TStudentKey;

QVariant ToVariant(const TBookmark& b) {
    return QVariantList{b.Student, b.Group};
}

TBookmark FromVariant(const QVariant& v) {
    const QVariantList l = v.toList();
    if (l.size() != 2)
        return {};
    return {l[0].toInt(), l[1].toInt()};
}

bool LocateStudent(const TBookmark& b) {
    return DM->SelectStudent(b);
}

} // namespace

void SetQuitRequestHandler(std::function<void()> handler) {
    QuitHandler() = handler ? std::move(handler) : std::function<void()>(DefaultQuit);
}

void RequestApplicationQuit() {
    QuitHandler()();
}

TLogonForm::TLogonForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(Translate("StudentsCaption"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // The window takes the size of its background picture.
    resize(kWidth, kHeight);
    Background_ = MakeBackground(this, QStringLiteral("students_bcg.bmp"));
    const QSize size = Background_->size();
    setFixedSize(size);

    Pages_ = new QStackedWidget(this);
    Pages_->setGeometry(0, 0, size.width(), size.height());
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("TabSheet0"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    Pages_->addWidget(page0);
    Pages_->addWidget(page1);

    // Page "0": choose a student.
    MakePlainLabel(page0, QStringLiteral("Label1"), QStringLiteral("wybierz ucznia: "),
                   QRect(36, 70, 348, 22));
    StudentsBox1 = new QComboBox(page0);
    StudentsBox1->setObjectName(QStringLiteral("StudentsBox1"));
    StudentsBox1->setEditable(false);
    StudentsBox1->setGeometry(36, 96, 348, 30);
    StudentsBox1->setMaxVisibleItems(12);
    ShowAtStartupCheckBox = new QCheckBox(QStringLiteral("pokazuj przy starcie"), page0);
    ShowAtStartupCheckBox->setObjectName(QStringLiteral("ShowAtStartupCheckBox"));
    ShowAtStartupCheckBox->setGeometry(36, 140, 348, 24);
    NewStudentBtn = MakeSkinButton(page0, QStringLiteral("NewStudentBtn"), QStringLiteral("NewStudentBtn"),
                                   QRect(36, 200, 120, 34), InterfaceArchive());
    DeleteStudentBtn =
        MakeSkinButton(page0, QStringLiteral("DeleteStudentBtn"), QStringLiteral("DeleteStudentBtn"),
                       QRect(164, 200, 120, 34), InterfaceArchive());
    HelpStudentBtn = MakeSkinButton(page0, QStringLiteral("HelpStudentBtn"), QStringLiteral("HelpStudentBtn"),
                                    QRect(16, kBottomRow, 120, 34), InterfaceArchive());
    OKStudentBtn1 = MakeSkinButton(page0, QStringLiteral("OKStudentBtn1"), QStringLiteral("OKStudentBtn"),
                                   QRect(284, kBottomRow, 120, 34), InterfaceArchive());
    connect(NewStudentBtn, &TTyButton::Click, this, &TLogonForm::NewStudentBtnClick);
    connect(DeleteStudentBtn, &TTyButton::Click, this, &TLogonForm::DeleteStudentBtnClick);
    connect(HelpStudentBtn, &TTyButton::Click, this, &TLogonForm::HelpStudentBtnClick);
    connect(OKStudentBtn1, &TTyButton::Click, this, &TLogonForm::EnterBtn1Click);

    // Page "1": a new student.
    MakePlainLabel(page1, QStringLiteral("Label3"), QStringLiteral("Wpisz swoje imię:"),
                   QRect(36, 70, 348, 22));
    Edit1 = new QLineEdit(page1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(36, 96, 348, 30);
    // The NAME column holds 45 characters; longer input would be cut silently when stored. The
    // line edit's own limit counts UTF-16 units and can keep half of a character, so count here.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (CharacterCount(text) <= kNameLength)
            return;
        const int cursor = Edit1->cursorPosition();
        const QString kept = LeftCharacters(text, kNameLength);
        const QSignalBlocker block(Edit1);
        Edit1->setText(kept);
        Edit1->setCursorPosition(std::min(cursor, int(kept.size())));
    });
    RadioButton1 = new QRadioButton(QString::fromUtf8("uczeń"), page1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(36, 140, 140, 24);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("uczennica"), page1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(180, 140, 160, 24);
    CancelStudentBtn =
        MakeSkinButton(page1, QStringLiteral("CancelStudentBtn"), QStringLiteral("CancelStudentBtn"),
                       QRect(156, kBottomRow, 120, 34), InterfaceArchive());
    OKStudentBtn2 = MakeSkinButton(page1, QStringLiteral("OKStudentBtn2"), QStringLiteral("OKStudentBtn"),
                                   QRect(284, kBottomRow, 120, 34), InterfaceArchive());
    connect(CancelStudentBtn, &TTyButton::Click, this, &TLogonForm::CancelBtnClick);
    connect(OKStudentBtn2, &TTyButton::Click, this, &TLogonForm::EnterBtn2Click);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("LogonForm");
    Language_->Properties = QStringList{
        QStringLiteral("Label1.Caption"),       QStringLiteral("ShowAtStartupCheckBox.Caption"),
        QStringLiteral("Label3.Caption"),       QStringLiteral("RadioButton1.Caption"),
        QStringLiteral("RadioButton2.Caption"),
    };
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    SetPage(0);
}

int TLogonForm::PageIndex() const {
    return Pages_->currentIndex();
}

void TLogonForm::SetPage(int index) {
    Pages_->setCurrentIndex(index);
    if (index == 0)
        StudentsBox1->setFocus();
    else
        Edit1->setFocus();
}

void TLogonForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The student picks her name with the keys: the style draws the focus mark from the start,
    // not only after a first Tab (a mouse click hides it again, as everywhere).
    setAttribute(Qt::WA_KeyboardFocusChange);
    CenterOnHost(this);
    FormShow();
}

void TLogonForm::FormShow() {
    SetPage(0);
    ShowAtStartupCheckBox->setChecked(PrgReg->Read(OptKeys::ShowLogonAtStartup) || !DM->DBLocal);
    ShowAtStartupCheckBox->setEnabled(DM->DBLocal);
    FillList();
}

void TLogonForm::FillList() {
    StudentsBox1->clear();
    int selected = -1;
    for (const TStudentEntry& e : DM->ListStudents(&selected))
        StudentsBox1->addItem(e.Name, ToVariant(e.Key));
    StudentsBox1->setCurrentIndex(selected);
}

void TLogonForm::SaveShowAtStartup() {
    try {
        PrgReg->Write(OptKeys::ShowLogonAtStartup, ShowAtStartupCheckBox->isChecked());
    } catch (const ESettingsError&) {
        // A read-only settings file keeps the old choice; it must not stop the student from working.
    }
}

bool TLogonForm::TryLogon(int group, int student) {
    if (DM->Logon(group, student) == 0)
        return true;
    if (ShowMessageDialog(Translate("MSG008"), TMsgDlgType::mtInformation,
                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
        RequestApplicationQuit();
    return false;
}

void TLogonForm::EnterBtn1Click() {
    if (StudentsBox1->count() == 0) {
        if (ShowMessageDialog(Translate("MSG011"), TMsgDlgType::mtInformation,
                              {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
            RequestApplicationQuit();
        return;
    }
    const int index = StudentsBox1->currentIndex();
    if (index < 0)
        return;
    const TBookmark b = FromVariant(StudentsBox1->itemData(index));
    LocateStudent(b);
    SaveShowAtStartup();
    if (TryLogon(b.Group, b.Student)) {
        LoggedOn_ = true;
        accept();
    }
}

void TLogonForm::NewStudentBtnClick() {
    const QString allowEdit = DM->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1"));
    if (allowEdit == QLatin1String("1") || DM->DBLocal) {
        Edit1->clear();
        SetPage(1);
    } else {
        ShowMessageDialog(Translate("MSG007"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
}

void TLogonForm::CancelBtnClick() {
    SetPage(0);
}

void TLogonForm::EnterBtn2Click() {
    const QString name = Edit1->text();
    if (name.isEmpty())
        return;
    const int group = DM->NewStudentGroup();
    if (group == -2) {
        if (ShowMessageDialog(Translate("MSG014"), TMsgDlgType::mtInformation,
                              {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
            RequestApplicationQuit();
        return;
    }
    try {
        // Added in a transaction of its own: a failure leaves no row behind and nothing is shown.
        const TStudentKey added = DM->AddStudent(
            name, RadioButton1->isChecked() ? QStringLiteral("M") : QStringLiteral("W"), group);
        // Back on the first page the new student is in the list and chosen.
        FillList();
        SaveShowAtStartup();
        if (TryLogon(added.Group, added.Student)) {
            LoggedOn_ = true;
            accept();
        }
    } catch (const std::exception&) {
    }
}

void TLogonForm::DeleteStudentBtnClick() {
    const QString allowEdit = DM->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1"));
    if (allowEdit != QLatin1String("1") && !DM->DBLocal) {
        ShowMessageDialog(Translate("MSG006"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    if (StudentsBox1->count() <= 1) {
        ShowMessageDialog(Translate("MSG004"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    if (ShowMessageDialog(Translate("MSG005"), TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    const int index = StudentsBox1->currentIndex();
    if (index < 0)
        return;
    // The entry's own row, found by its key: counting rows would hit a different student when
    // another workstation changed the list since it was filled.
    DM->DeleteStudent(FromVariant(StudentsBox1->itemData(index)));
    FillList();
}

void TLogonForm::HelpStudentBtnClick() {
    ShowPopUpHelp(QStringLiteral("help\\help_logon.htm"));
}

void TLogonForm::done(int result) {
    QDialog::done(result);
    if (!LoggedOn_ && !QuitAsked_) {
        QuitAsked_ = true;
        RequestApplicationQuit();
    }
}

void TLogonForm::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (PageIndex() == 0)
            EnterBtn1Click();
        else
            EnterBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window has no border: it is moved by dragging its background.
void TLogonForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        DragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TLogonForm::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - DragOffset_);
    QDialog::mouseMoveEvent(event);
}

bool ShowLogonForm() {
    QPointer<TLogonForm> form = new TLogonForm(DialogHost());
    form->exec();
    const bool loggedOn = form && form->LoggedOn();
    delete form;
    return loggedOn;
}
