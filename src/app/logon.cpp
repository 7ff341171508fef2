/*
 * Runs the modal dialog that ends either with a student logged on or with the program asked to
 * quit. The constructor builds two stacked pages, one to choose a student and one to add a new
 * one; each show event goes through FormShow, which returns to the first page and refills the list
 * from the student store. List entries carry the student's key, so logon and deletion work by key
 * and not by row number. Both confirming handlers end in TryLogon, and LoggedOn_ has to be set
 * before accept(), because done() reads it to decide whether to request the quit.
 */
#include "logon.h"

#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "panel.h"
#include "store/IStudentStore.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/PageForm.h"
#include "ui/PageLabel.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>

namespace {

constexpr int kWidth = 420, kHeight = 320; // the size of "students_bcg.bmp"
// Top of the lowest button row on both pages: 274 plus the button height of 34 gives 308, which
// leaves 12 pixels above the lower edge at 320.
constexpr int kBottomRow = 274;
constexpr int kNameLength = 45; // characters of student.NAME

// A list entry's bookmark: the student row's key.
using TBookmark = TStudentKey;

// Packs the key as a two-element list, student first and group second: student 7 in group 3
// becomes [7, 3]. FromVariant reads the same order, so the two functions have to change together.
QVariant ToVariant(const TBookmark& b) {
    return QVariantList{b.Student, b.Group};
}

// Anything that is not a two-element list, such as the invalid variant itemData() gives for a
// missing row, yields a default-constructed key instead of reading past the end of the list.
TBookmark FromVariant(const QVariant& v) {
    const QVariantList l = v.toList();
    if (l.size() != 2)
        return {};
    return {l[0].toInt(), l[1].toInt()};
}

bool LocateStudent(IStudentStore& dm, const TBookmark& b) {
    return dm.SelectStudent(b);
}

// The list's entries as one model: a classroom of a hundred thousand names fills the list in one
// reset, with no item made per row.
class TStudentListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset invalidates the indexes a view holds and clears the combo box's current entry, so
    // the caller has to choose the current entry after this call and not before.
    void Reset(std::vector<TStudentEntry> entries) {
        beginResetModel();
        Entries_ = std::move(entries);
        endResetModel();
    }
    // The list is flat. A valid parent is itself an entry and has no children, so it reports zero
    // rows.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(Entries_.size());
    }
    // Gives the name as text and the key under Qt::UserRole, the role QComboBox::itemData() asks
    // for when none is named. Other roles get an invalid variant, which leaves the view to its
    // defaults.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(Entries_.size()))
            return {};
        const TStudentEntry& e = Entries_[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return e.Name;
        if (role == Qt::UserRole)
            return ToVariant(e.Key);
        return {};
    }

private:
    // Replaced only as a whole in Reset(), so no signals for single inserted or removed rows are
    // needed.
    std::vector<TStudentEntry> Entries_;
};

} // namespace

// Builds all widgets once and leaves the list empty until the first show. The context is kept by
// reference, so it must outlive the dialog.
TLogonForm::TLogonForm(const TPageContext& context, QWidget* parent) : QDialog(parent), Context_(context) {
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(Translate("StudentsCaption"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // The window takes the size of its background picture.
    resize(kWidth, kHeight);
    Background_ = MakeBackground(this, Context_.Archive, QStringLiteral("students_bcg.bmp"));
    // The size is read back from the background widget; the constants only give the window its
    // starting size. The page stack and the fixed window size both follow this value.
    const QSize size = Background_->size();
    setFixedSize(size);

    Pages_ = new QStackedWidget(this);
    Pages_->setGeometry(0, 0, size.width(), size.height());
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("TabSheet0"));
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    // The order of these two calls gives the pages their indexes, 0 and 1, on which SetPage,
    // PageIndex and the Enter key handling rely.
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
    // The size is fixed: the box must not measure every name to find its width, and the drop-down
    // lays out only the rows it shows.
    StudentsBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* studentsView = new QListView(StudentsBox1);
    // With uniform sizes the view measures one row and takes it for the rest, so opening a very
    // long list does not cost a measurement per name.
    studentsView->setUniformItemSizes(true);
    StudentsBox1->setView(studentsView);
    // The model's class is known only in this source file, so the member holds it as the base
    // class and FillList casts it back. A model of another type must not be put here.
    Students_ = new TStudentListModel(StudentsBox1);
    StudentsBox1->setModel(Students_);
    ShowAtStartupCheckBox = new QCheckBox(QStringLiteral("pokazuj przy starcie"), page0);
    ShowAtStartupCheckBox->setObjectName(QStringLiteral("ShowAtStartupCheckBox"));
    ShowAtStartupCheckBox->setGeometry(36, 140, 348, 24);
    NewStudentBtn = MakeSkinButton(page0, QStringLiteral("NewStudentBtn"), QStringLiteral("NewStudentBtn"),
                                   QRect(36, 200, 120, 34), Context_.Archive);
    DeleteStudentBtn =
        MakeSkinButton(page0, QStringLiteral("DeleteStudentBtn"), QStringLiteral("DeleteStudentBtn"),
                       QRect(164, 200, 120, 34), Context_.Archive);
    HelpStudentBtn = MakeSkinButton(page0, QStringLiteral("HelpStudentBtn"), QStringLiteral("HelpStudentBtn"),
                                    QRect(16, kBottomRow, 120, 34), Context_.Archive);
    OKStudentBtn1 = MakeSkinButton(page0, QStringLiteral("OKStudentBtn1"), QStringLiteral("OKStudentBtn"),
                                   QRect(284, kBottomRow, 120, 34), Context_.Archive);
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
        // The cursor is read before setText(), which moves it to the end of the field.
        const int cursor = Edit1->cursorPosition();
        const QString kept = LeftCharacters(text, kNameLength);
        // Without the blocker setText() would emit textChanged again and enter this handler a
        // second time.
        const QSignalBlocker block(Edit1);
        Edit1->setText(kept);
        // The old position may lie beyond the shortened text: pasting 50 plain letters into an
        // empty field leaves the cursor at 50, and it is put back at min(50, 45) = 45.
        Edit1->setCursorPosition(std::min(cursor, int(kept.size())));
    });
    RadioButton1 = new QRadioButton(QString::fromUtf8("uczeń"), page1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(36, 140, 140, 24);
    // Buttons with the same parent exclude each other, so with one checked from the start
    // EnterBtn2Click needs to look at this one only. The choice is not reset when the page is
    // opened again.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("uczennica"), page1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(180, 140, 160, 24);
    CancelStudentBtn =
        MakeSkinButton(page1, QStringLiteral("CancelStudentBtn"), QStringLiteral("CancelStudentBtn"),
                       QRect(156, kBottomRow, 120, 34), Context_.Archive);
    OKStudentBtn2 = MakeSkinButton(page1, QStringLiteral("OKStudentBtn2"), QStringLiteral("OKStudentBtn"),
                                   QRect(284, kBottomRow, 120, 34), Context_.Archive);
    connect(CancelStudentBtn, &TTyButton::Click, this, &TLogonForm::CancelBtnClick);
    connect(OKStudentBtn2, &TTyButton::Click, this, &TLogonForm::EnterBtn2Click);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("LogonForm");
    // The part before each dot is an object name given above, so a widget and its entry have to be
    // renamed together.
    Language_->Properties = QStringList{
        QStringLiteral("Label1.Caption"),       QStringLiteral("ShowAtStartupCheckBox.Caption"),
        QStringLiteral("Label3.Caption"),       QStringLiteral("RadioButton1.Caption"),
        QStringLiteral("RadioButton2.Caption"),
    };
    Language_->SetArchive(Context_.Archive);
    // Called last, when the section, the property list and the archive are set and the named
    // widgets exist.
    Language_->Loaded();

    SetPage(0);
}

int TLogonForm::PageIndex() const {
    return Pages_->currentIndex();
}

// Moves the focus along with the page, so typing goes to the field that is visible. An index other
// than 0 is handled as the new-student page.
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
    // Done at each show and not in the constructor, so the position follows where the parent is at
    // that moment.
    CenterOnHost(this, parentWidget());
    FormShow();
}

void TLogonForm::FormShow() {
    SetPage(0);
    // A database that is not local forces the tick and greys the box: with the stored setting off,
    // false || true still shows it ticked. With a local database the box shows the stored setting
    // and can be changed.
    ShowAtStartupCheckBox->setChecked(Context_.Setting(OptKeys::ShowLogonAtStartup) ||
                                      !Context_.Students->LocalDatabase());
    ShowAtStartupCheckBox->setEnabled(Context_.Students->LocalDatabase());
    FillList();
}

// The store returns the entries and, through the pointer, the index to preselect. If it sets none,
// -1 stays, the box has no current entry, and the OK and delete handlers do nothing until a
// student is picked.
void TLogonForm::FillList() {
    int selected = -1;
    auto entries = Context_.Students->ListStudents(&selected);
    static_cast<TStudentListModel*>(Students_)->Reset(std::move(entries));
    StudentsBox1->setCurrentIndex(selected);
}

// Both logon handlers call this before TryLogon, so the choice is kept even when the logon is
// refused. Without a settings store nothing is written.
void TLogonForm::SaveShowAtStartup() {
    try {
        if (TPrgReg* settings = Context_.Settings)
            settings->Write(OptKeys::ShowLogonAtStartup, ShowAtStartupCheckBox->isChecked());
    } catch (const ESettingsError&) {
        // A read-only settings file keeps the old choice; it must not stop the student from working.
    }
}

// Logon() reports success as 0; another result shows a message whose Abort button requests the
// quit. The arguments are group first, then student, the reverse of the order in TStudentKey, and
// both are integers, so the compiler would not notice a swap.
bool TLogonForm::TryLogon(int group, int student) {
    if (Context_.Students->Logon(group, student) == 0)
        return true;
    if (ShowMessageDialog(Translate("MSG008"), TMsgDlgType::mtInformation,
                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
        Context_.RequestQuit();
    return false;
}

void TLogonForm::EnterBtn1Click() {
    // An empty list gets a message, because there is nobody to pick; a filled list with no current
    // entry is ignored silently further down.
    if (StudentsBox1->count() == 0) {
        if (ShowMessageDialog(Translate("MSG011"), TMsgDlgType::mtInformation,
                              {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
            Context_.RequestQuit();
        return;
    }
    const int index = StudentsBox1->currentIndex();
    if (index < 0)
        return;
    const TBookmark b = FromVariant(StudentsBox1->itemData(index));
    LocateStudent(*Context_.Students, b);
    SaveShowAtStartup();
    if (TryLogon(b.Group, b.Student)) {
        LoggedOn_ = true;
        accept();
    }
}

// Adding is allowed when allow_edit is "1", which is also the default for a missing entry, or when
// the database is local. With "0" a local database still opens the page, while another one shows
// the message.
void TLogonForm::NewStudentBtnClick() {
    const QString allowEdit =
        Context_.Students->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1"));
    if (allowEdit == QLatin1String("1") || Context_.Students->LocalDatabase()) {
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
    const int group = Context_.Students->NewStudentGroup();
    // Only -2 stops the adding here; other values are passed to AddStudent as the group.
    if (group == -2) {
        if (ShowMessageDialog(Translate("MSG014"), TMsgDlgType::mtInformation,
                              {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}) == mrAbort)
            Context_.RequestQuit();
        return;
    }
    try {
        // Added in a transaction of its own: a failure leaves no row behind and nothing is shown.
        const TStudentKey added = Context_.Students->AddStudent(
            name, RadioButton1->isChecked() ? QStringLiteral("M") : QStringLiteral("W"), group);
        // Back on the first page the new student is in the list and chosen.
        FillList();
        SaveShowAtStartup();
        // Uses the key AddStudent returned, so the logon does not depend on which entry FillList
        // has made current.
        if (TryLogon(added.Group, added.Student)) {
            LoggedOn_ = true;
            accept();
        }
    } catch (const std::exception&) {
    }
}

void TLogonForm::DeleteStudentBtnClick() {
    const QString allowEdit =
        Context_.Students->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1"));
    if (allowEdit != QLatin1String("1") && !Context_.Students->LocalDatabase()) {
        ShowMessageDialog(Translate("MSG006"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The last student cannot be deleted: with two entries one may go, with one the message
    // appears.
    if (StudentsBox1->count() <= 1) {
        ShowMessageDialog(Translate("MSG004"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    if (ShowMessageDialog(Translate("MSG005"), TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    const int index = StudentsBox1->currentIndex();
    // Without a current entry FromVariant would produce a default key, and that must not reach
    // DeleteStudent.
    if (index < 0)
        return;
    // The entry's own row, found by its key: counting rows would hit a different student when
    // another workstation changed the list since it was filled.
    Context_.Students->DeleteStudent(FromVariant(StudentsBox1->itemData(index)));
    FillList();
}

void TLogonForm::HelpStudentBtnClick() {
    ShowPopUpHelp(Context_, QStringLiteral("help\\help_logon.htm"));
}

// accept() and reject() both end here, so Escape counts as closing without a logon. QuitAsked_
// limits the request made here to one, even if done() is called again.
void TLogonForm::done(int result) {
    QDialog::done(result);
    if (!LoggedOn_ && !QuitAsked_) {
        QuitAsked_ = true;
        Context_.RequestQuit();
    }
}

void TLogonForm::keyPressEvent(QKeyEvent* event) {
    // Shift does not matter, but with Ctrl or Alt the key goes to the base class. Handled keys
    // return early, since QDialog would otherwise use Enter to press a default button; Escape
    // still reaches it and rejects the dialog.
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
    // Keeps the distance from the window's corner to the pointer in screen coordinates. Pressing
    // at (500, 400) with the window at (450, 300) stores (50, 100); a move to (510, 400) then puts
    // the window at (460, 300).
    if (event->button() == Qt::LeftButton)
        DragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TLogonForm::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button, so the set of held buttons is tested.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - DragOffset_);
    QDialog::mouseMoveEvent(event);
}

bool ShowLogonForm(const TPageContext& context) {
    // The guarded pointer becomes null if the form is destroyed during exec(), for example
    // together with its parent. The result is then false, and the delete below does nothing.
    QPointer<TLogonForm> form = new TLogonForm(context, context.DialogHost);
    form->exec();
    const bool loggedOn = form && form->LoggedOn();
    delete form;
    return loggedOn;
}
