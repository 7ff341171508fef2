/*
 * Builds the course page, loads the student's scenario and stored position, lists one lesson at a
 * time and hands the chosen exercise to the page that runs it. LoadScenario fills Course_ and
 * Position_ and ends in ShowLesson, which rebuilds the list with the done marks from the database.
 * StartBtnClick notes the exercise number and passes the scenario entry to StartExercise, which
 * sets Started_; ExerciseFinished later uses that flag and those numbers to record the result.
 * Lesson and exercise numbers count from 1, while ShowLesson and the list rows count from 0.
 * Messages go through Tell, so their dialogs open after the current event.
 */
#include "studding.h"

#include "CourseHooks.h"
#include "certificate.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/StdLesson.h"
#include "resources/ArchiveLoaders.h"
#include "resources/ZLIBArchive.h"
#include "store/DataModule.h"
#include "ui/FocusMark.h"
#include "ui/HousePalette.h"
#include "ui/LessonHTML.h"
#include "ui/MsgDialog.h"
#include "ui/PageLabel.h"
#include "ui/PageParts.h"
#include "ui/PopUpHelp.h"
#include "ui/SkinButton.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/TyLang.h"
#include "ui/UiContext.h"

#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

constexpr int kRowHeight = 25;
constexpr int kTextLeft = 30;

QString FromBytes(const std::string& cp1250) {
    return cp1250::Decode(cp1250);
}

// The exercise rows: the state icon at the left edge, the name 30 pixels in, red when selected.
class TExerciseRowDelegate : public QStyledItemDelegate {
public:
    // Without an archive both images stay null, and paint then leaves the icon out.
    explicit TExerciseRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {
        if (TZLBArchive* archive = InterfaceArchive()) {
            for (auto [image, member] :
                 {std::pair{&Done_, "course_done.bmp"}, std::pair{&Todo_, "course_todo.bmp"}}) {
                // The try sits inside the loop so that one picture that cannot be loaded does not
                // keep the other from loading.
                try {
                    LoadScaledPicture(*image, member, *archive, PictureRatio());
                } catch (const std::exception&) {
                    // without its icon the row still shows its name
                }
            }
        }
    }

    // The first character of the item text is the state mark put there by ShowLesson. It picks the
    // icon and is cut off before drawing, so "+Home row" is painted as "Home row" beside the done
    // icon. The row is painted here in full, without the style's selection bar, so a selected row
    // stands out by its bold red name.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool done = text.startsWith(QLatin1Char('+'));
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, option.palette.color(QPalette::Base));
        const QImage& icon = done ? Done_ : Todo_;
        // The height is taken in device-independent pixels, the unit of the row rectangle, since a
        // scaled picture can hold more pixels than that. An icon 17 high in a row of 25 starts (25
        // - 17) / 2 = 4 below the row's top.
        if (!icon.isNull())
            p->drawImage(QPoint(option.rect.left(),
                                option.rect.top() +
                                    (option.rect.height() - int(icon.deviceIndependentSize().height())) / 2),
                         icon);
        QFont f = option.font;
        f.setBold(selected);
        p->setFont(f);
        p->setPen(selected ? house::kRed : house::kNavy);
        // The name starts 30 + 4 = 34 pixels in and stops 4 short of the right edge. It is
        // shortened by the metrics of the font set above, because a bold name needs more room than
        // a plain one.
        const QRect textRect = option.rect.adjusted(kTextLeft + 4, 0, -4, 0);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    p->fontMetrics().elidedText(text.mid(1), Qt::ElideRight, textRect.width()));
        p->restore();
    }

    // The height is the same for all rows, which setUniformItemSizes in the form's constructor
    // relies on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kRowHeight);
    }

private:
    QImage Done_, Todo_;
};

// Scenarios name exercise files relative to the program folder ("courses\\full\\l_01.txt"); the
// lesson window opens the file by the path it is given. A name that leads out of the folder
// (absolute, "..\\", or through a link) gives an empty path.
QString ExerciseFilePath(const QString& name) {
    // An empty name comes back empty too, so a caller that wants to tell "no file named" from
    // "refused" must also look at the name, as StartExercise does.
    if (name.isEmpty())
        return name;
    // The slashes are turned round in a copy, for the absolute-path test alone; both resolvers get
    // the name as the scenario wrote it.
    const QString path = QDir::isAbsolutePath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')))
                             ? ResolvePathCase(name)
                             : ProgramFolderPath(name);
    // The check is made on the resolved path, so it covers both branches above: what counts is
    // where the name ends up, not how it is written.
    return InsideProgramFolder(path) ? path : QString();
}

} // namespace

// Creates the controls at fixed places on an 800 by 600 page, connects them, and loads the
// scenario last.
TStuddingForm::TStuddingForm(QWidget* parent) : TPageForm(parent) {
    setObjectName(QStringLiteral("StuddingForm"));
    resize(800, 600);
    Background_ = SetPageBackground(QStringLiteral("course_bcg.bmp"));

    // The drawn panel spans (32, 62) to (768, 514); the button shelf starts at 522.
    LabelTitle = MakePageLabel(this, QStringLiteral("LabelTitle"), QString(), QRect(56, 72, 688, 34),
                               Qt::AlignHCenter | Qt::AlignVCenter, PageFont(22, true), house::kInk);
    BtnPrevLesson = MakeSkinButton(this, QStringLiteral("BtnPrevLesson"), QStringLiteral("btsmLeft"),
                                   QRect(64, 116, 32, 32), InterfaceArchive());
    BtnNextLesson = MakeSkinButton(this, QStringLiteral("BtnNextLesson"), QStringLiteral("btsmRight"),
                                   QRect(704, 116, 32, 32), InterfaceArchive());
    LabelLesson = MakePageLabel(this, QStringLiteral("LabelLesson"), QString(), QRect(104, 114, 592, 36),
                                Qt::AlignHCenter | Qt::AlignVCenter, PageFont(18, true), house::kNavy);
    LabelComponents = MakePageLabel(this, QStringLiteral("LabelComponents"), QString(),
                                    QRect(72, 160, 656, 24), Qt::AlignLeft, PageFont(14), house::kInkSoft);
    LabelComponents->setText(QString::fromUtf8("ćwiczenia tej lekcji:"));

    ListExercises = new QListWidget(this);
    AddFocusMark(ListExercises);
    ListExercises->setObjectName(QStringLiteral("ListExercises"));
    ListExercises->setGeometry(72, 188, 656, 310);
    ListExercises->setFont(PageFont(15));
    ListExercises->setFrameShape(QFrame::NoFrame);
    ListExercises->setUniformItemSizes(true);
    // The list does not take ownership of a delegate; having the list as its parent is what gets
    // it deleted.
    ListExercises->setItemDelegate(new TExerciseRowDelegate(ListExercises));
    ListExercises->setSelectionMode(QAbstractItemView::SingleSelection);
    ListExercises->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette listPal = ListExercises->palette();
    // The delegate fills each row with the Base colour, so this sets the background of the rows as
    // well as of the empty part of the list.
    listPal.setColor(QPalette::Base, Qt::white);
    ListExercises->setPalette(listPal);
    connect(ListExercises, &QListWidget::itemDoubleClicked, this, [this] { StartBtnClick(); });

    BtnHelp = MakeSkinButton(this, QStringLiteral("BtnHelp"), QStringLiteral("BtsHelp"),
                             QRect(40, 541, 140, 38), InterfaceArchive());
    BtnCourses = MakeSkinButton(this, QStringLiteral("BtnCourses"), QStringLiteral("BtnCourses"),
                                QRect(250, 541, 150, 38), InterfaceArchive());
    BtnMenu = MakeSkinButton(this, QStringLiteral("BtnMenu"), QStringLiteral("BtnMenu"),
                             QRect(420, 541, 150, 38), InterfaceArchive());
    BtnStart = MakeSkinButton(this, QStringLiteral("BtnStart"), QStringLiteral("BtnStart"),
                              QRect(610, 541, 150, 38), InterfaceArchive());
    connect(BtnPrevLesson, &TTyButton::Click, this, &TStuddingForm::PrevLessonClick);
    connect(BtnNextLesson, &TTyButton::Click, this, &TStuddingForm::NextLessonClick);
    connect(BtnStart, &TTyButton::Click, this, &TStuddingForm::StartBtnClick);
    connect(BtnCourses, &TTyButton::Click, this, &TStuddingForm::CoursesBtnClick);
    connect(BtnMenu, &TTyButton::Click, this, &TStuddingForm::MenuBtnClick);
    connect(BtnHelp, &TTyButton::Click, this, &TStuddingForm::HelpBtnClick);

    Language_ = new TTyLanguage(this);
    Language_->Section = QStringLiteral("StuddingForm");
    Language_->Properties = QStringList{QStringLiteral("LabelComponents.Caption")};
    Language_->SetArchive(InterfaceArchive());
    Language_->Loaded();

    setFocusPolicy(Qt::StrongFocus);
    // Must stay at the end: loading writes to the title, the lesson label, the list and the arrow
    // buttons, which have to exist by then.
    LoadScenario();
}

// LastMessage_ is set at once, the dialog waits for the event loop. If Tell is called twice in one
// event, both dialogs are queued but LastMessage_ keeps the second text. Passing the form as the
// timer's context drops a pending dialog when the form is destroyed.
void TStuddingForm::Tell(const QString& text) {
    LastMessage_ = text;
    // Never a modal window inside the event that got us here (a key of the lesson, a click).
    QTimer::singleShot(0, this,
                       [text] { ShowMessageDialog(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}); });
}

void TStuddingForm::SetTitle(const QString& title) {
    // A long title gets a smaller font, and what still does not fit ends in an ellipsis.
    QFont font = LabelTitle->font();
    // Sizes 22 down to 16 are tried and the first that fits is taken. If none fits, the loop ends
    // with size at 15, a size it has not measured.
    int size = 22;
    for (; size > 15; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(title) <= LabelTitle->width())
            break;
    }
    // Needed when the loop ran out: the font then still has 16 pixels while size is 15. The title
    // is then cut to the label's width at that size, and the tooltip keeps it whole.
    font.setPixelSize(size);
    LabelTitle->setFont(font);
    LabelTitle->setText(QFontMetrics(font).elidedText(title, Qt::ElideRight, LabelTitle->width()));
    LabelTitle->setToolTip(title);
}

// On false neither output is touched, so callers set them to -1 first and can read that as "no
// student". FollowLoggedStudent has to come before the emptiness test and the two reads, which
// work on the table's current record.
bool TStuddingForm::ReadStudent(int& student, int& course) {
    if (!DM || !DM->Connected() || !DM->TbStudent.Active())
        return false;
    DM->FollowLoggedStudent();
    if (DM->TbStudent.IsEmpty())
        return false;
    student = DM->TbStudent.Current().AsInteger(QStringLiteral("ID_STUDENT"));
    course = DM->TbStudent.Current().AsInteger(QStringLiteral("COURSE"));
    return true;
}

// Resets the state, reads the scenario, settles the student's position and shows its lesson. The
// flags are set first, so a load that fails also counts as loaded and FormShow does not repeat it,
// with its message, at each show.
void TStuddingForm::LoadScenario() {
    Loaded_ = true;
    FreshlyLoaded_ = true;
    Course_ = TCourse();
    Student_ = -1;
    CourseNumber_ = -1;
    // The result is not needed: without a student both numbers stay -1, and the tests of Student_
    // below keep the database out of it.
    ReadStudent(Student_, CourseNumber_);
    const std::string member = ScenarioMemberName(CourseNumber_);
    TScenarioParse parse;
    try {
        parse = LoadScenarioFile(CourseNumber_);
    } catch (const EZLBError& e) {
        // An unreadable archive leaves an empty page: no title, no rows, both arrows off.
        // LastLessonIndex_ is set to -1 so that NextLessonClick cannot move either.
        SetTitle(QString());
        LastLessonIndex_ = -1;
        ShowLesson(-1);
        Tell(TranslateFormat("CourseArchiveError", {ScenarioArchivePath()}) + QLatin1Char('\n') + e.Report());
        return;
    }
    Course_ = std::move(parse.Course);
    SetTitle(FromBytes(Course_.Title));
    LastLessonIndex_ = int(Course_.Lessons.size()) - 1;
    // A bad number in the scenario is reported but does not end the load; whatever lessons the
    // parser returned are still shown.
    if (!parse.Ok)
        Tell(TranslateFormat("CourseBadNumber",
                             {QString::fromStdString(member), parse.ErrorLine, FromBytes(parse.ErrorField)}));
    if (Course_.Lessons.empty()) {
        // A course without lessons stops here, before any position is read or written. The
        // missing-course message is left out when the parse error above has already been told.
        ShowLesson(-1);
        if (parse.Ok)
            Tell(TranslateFormat("CourseMissing", {CourseNumber_, QString::fromStdString(member)}));
        return;
    }
    std::optional<TDM::TCoursePosition> stored;
    try {
        if (Student_ >= 0)
            stored = DM->CoursePosition(Student_, CourseNumber_);
    } catch (const EDBError& e) {
        Tell(QString::fromUtf8(e.what()));
    }
    TCoursePos position;
    if (stored)
        position = TCoursePos{stored->Lesson, stored->Exercise};
    // For example, with three lessons in the course a stored position of lesson 5, exercise 2 is
    // not in it, so the student is told of 5 and 2 and put back to 1, 1.
    if (Student_ >= 0 && (!stored || !PositionInCourse(Course_, position))) {
        // A position the course no longer has, or none at all, starts the course again from its
        // first exercise, stored so: left as it was, no finished exercise would ever match it and
        // the course would never move on.
        const QString told = stored
                                 ? TranslateFormat("CoursePositionLost", {position.Lesson, position.Exercise})
                                 : Translate("CoursePositionMissing");
        // The message is built before this line because it names the lost lesson and exercise,
        // which are overwritten here.
        position = TCoursePos{1, 1};
        try {
            // A stored position is moved; where none was found, the course is chosen anew instead.
            if (stored)
                DM->AdvancePosition(Student_, CourseNumber_, {1, 1});
            else
                DM->ChooseCourse(Student_, CourseNumber_);
            Tell(told);
        } catch (const EDBError& e) {
            Tell(told + QLatin1Char('\n') + Translate("CourseMarkFailed") + QLatin1Char('\n') +
                 QString::fromUtf8(e.what()));
        }
    } else if (!stored || !PositionInCourse(Course_, position)) {
        // Reached without a student: the course opens at its first exercise and nothing is stored.
        position = TCoursePos{1, 1};
    }
    // Position_ is the student's progress, CurrentLesson_ and CurrentExercise_ are what the page
    // shows or runs. They start out equal and part as soon as he leafs to another lesson.
    Position_ = position;
    CurrentLesson_ = position.Lesson;
    CurrentExercise_ = position.Exercise;
    ShowLesson(CurrentLesson_ - 1);
}

// Leaves CurrentLesson_ alone, so callers set it first and pass it less one. An index outside the
// course empties the page and turns both arrows off. Clearing the list also leaves no current row,
// which StartBtnClick checks for.
void TStuddingForm::ShowLesson(int index) {
    ListExercises->clear();
    if (index < 0 || index >= int(Course_.Lessons.size())) {
        LabelLesson->clear();
        BtnPrevLesson->setEnabled(false);
        BtnNextLesson->setEnabled(false);
        return;
    }
    TLesson& lesson = Course_.Lessons[size_t(index)];
    LabelLesson->setText(FromBytes(lesson.Name));
    // If the marks cannot be read, this stays empty and the lesson is still listed, with its
    // exercises shown as not done.
    std::vector<int> done;
    try {
        if (Student_ >= 0 && DM && DM->Connected())
            done = DM->DoneExercises(Student_, CourseNumber_, lesson.Number);
    } catch (const EDBError& e) {
        Tell(QString::fromUtf8(e.what()));
    }
    int firstOpen = -1;
    for (size_t k = 0; k < lesson.Exercises.size(); ++k) {
        TExercise& ex = lesson.Exercises[k];
        // Exercises are numbered by their place in the lesson, the first being 1, and the done
        // numbers from the database are matched against that. Reordering a scenario would
        // therefore move the marks to other exercises.
        ex.Number = int(k) + 1;
        const bool isDone = std::find(done.begin(), done.end(), ex.Number) != done.end();
        if (!isDone && firstOpen < 0)
            firstOpen = int(k);
        // The leading character is the contract with the delegate and with Rows: one character,
        // always present, never part of the name.
        ListExercises->addItem(QString(isDone ? QLatin1Char('+') : QLatin1Char(' ')) + FromBytes(ex.Name));
    }
    // With Position_ at lesson 2, exercise 3, showing index 1 selects row 2, provided the lesson
    // has at least three exercises.
    const bool atPosition = index + 1 == Position_.Lesson && Position_.Exercise >= 1 &&
                            Position_.Exercise <= ListExercises->count();
    // In other lessons the first exercise not done is selected, or row 0 when all are done. In a
    // lesson without exercises SelectRow ignores the 0.
    SelectRow(atPosition ? Position_.Exercise - 1 : firstOpen < 0 ? 0 : firstOpen);
    BtnPrevLesson->setEnabled(index > 0);
    BtnNextLesson->setEnabled(index < LastLessonIndex_);
    // The constructor loads a lesson while the page is still hidden; the session must not be
    // changed to this course until the page is in view.
    if (isVisible())
        UpdateSession(FromBytes(Course_.Title), FromBytes(lesson.Name));
}

QStringList TStuddingForm::Rows() const {
    QStringList rows;
    for (int i = 0; i < ListExercises->count(); ++i)
        rows << ListExercises->item(i)->text();
    return rows;
}

// Qt gives -1 when there is no current row.
int TStuddingForm::SelectedRow() const {
    return ListExercises->currentRow();
}

// A row outside the list is ignored and the present selection stays.
void TStuddingForm::SelectRow(int row) {
    if (row >= 0 && row < ListExercises->count())
        ListExercises->setCurrentRow(row);
}

void TStuddingForm::showEvent(QShowEvent* event) {
    TPageForm::showEvent(event);
    FormShow();
}

// Decides between three cases: another student or course means a full reload, the first show after
// loading keeps the page as it is, and a later show rebuilds the lesson. When no student can be
// read, the course already loaded stays.
void TStuddingForm::FormShow() {
    int student = -1, course = -1;
    const bool known = ReadStudent(student, course);
    if (!Loaded_ || (known && (student != Student_ || course != CourseNumber_))) {
        LoadScenario();
        // LoadScenario has just set this flag, but the page is being shown now; left set, it would
        // make the next show skip refreshing the marks.
        FreshlyLoaded_ = false;
    } else if (std::exchange(FreshlyLoaded_, false)) {
        // First show after loading: the row at the student's position stays selected.
    } else if (CurrentLesson_ >= 1 && CurrentLesson_ <= int(Course_.Lessons.size())) {
        // Back from an exercise: the marks may have changed.
        ShowLesson(CurrentLesson_ - 1);
    }
    // The focus goes to the form, not to the list, so that the keys reach keyPressEvent below.
    setFocus();
}

// Up and Down move within the lesson, Left, Right and the page keys between lessons, and Enter
// starts the selected exercise. Other keys go on to the base page.
void TStuddingForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        StartBtnClick();
        return;
    case Qt::Key_Up:
        StepListRow(ListExercises, -1);
        return;
    case Qt::Key_Down:
        StepListRow(ListExercises, 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        PrevLessonClick();
        return;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        NextLessonClick();
        return;
    default:
        TPageForm::keyPressEvent(event);
    }
}

// Leafing changes the shown lesson but not Position_, so the student can look around without
// losing his place.
void TStuddingForm::PrevLessonClick() {
    if (CurrentLesson_ > 1) {
        --CurrentLesson_;
        ShowLesson(CurrentLesson_ - 1);
    }
}

void TStuddingForm::NextLessonClick() {
    // A number from 1 is compared with an index from 0. With three lessons LastLessonIndex_ is 2:
    // from lesson 2 the step to 3 is allowed, from lesson 3 it is not.
    if (CurrentLesson_ <= LastLessonIndex_) {
        ++CurrentLesson_;
        ShowLesson(CurrentLesson_ - 1);
    }
}

void TStuddingForm::StartBtnClick() {
    if (UiHooks().SetReturnPage)
        UiHooks().SetReturnPage(this);
    const int row = SelectedRow();
    // ExerciseFinished later compares this number with the stored position, so it has to be that
    // of the exercise started here. Row 2 gives exercise 3.
    CurrentExercise_ = row + 1;
    if (row < 0 || CurrentLesson_ < 1 || CurrentLesson_ > int(Course_.Lessons.size()))
        return;
    const TLesson& lesson = Course_.Lessons[size_t(CurrentLesson_ - 1)];
    if (row >= int(lesson.Exercises.size()))
        return;
    StartExercise(lesson, lesson.Exercises[size_t(row)]);
}

// Chooses the page by the scenario type. The parameters change meaning with it: number 2 is a
// page, file or template name for some types and a count for the generated exercises. A type not
// handled here opens nothing.
void TStuddingForm::StartExercise(const TLesson& lesson, const TExercise& ex) {
    const std::string& type = ex.Type;
    Started_ = true;
    const QString lessonName = FromBytes(lesson.Name);
    const QString exerciseName = FromBytes(ex.Name);
    // A number of the scenario that is no number: the student is told, nothing starts.
    auto number = [&](int param, int& value) {
        // The caller must stop on false: the message has been told by then and the value is not to
        // be used.
        const std::string text = ex.Param(param);
        if (ParseScenarioInteger(text, value))
            return true;
        Tell(TranslateFormat("CourseBadParameter", {exerciseName, FromBytes(text)}));
        return false;
    };
    if (type == ScenarioType::Html) {
        // The hooks are optional. One that is not set, or that returns no page, means nothing is
        // opened and no message is shown; the branches below work the same way.
        if (!CourseHooks().ShowLessonHtml)
            return;
        if (TLessonHtmlForm* page = CourseHooks().ShowLessonHtml())
            page->ShowLessonPage(FromBytes(ex.Param(2)), lessonName, exerciseName);
    } else if (type == ScenarioType::ExFix) {
        const QString name = FromBytes(ex.Param(2));
        const QString path = ExerciseFilePath(name);
        // An empty path with a name given means ExerciseFilePath refused it. An empty name passes
        // on as an empty path.
        if (path.isEmpty() && !name.isEmpty()) {
            Tell(PathOutsideMessage(name));
            return;
        }
        if (!UiHooks().ShowLessonWindow)
            return;
        // The names are passed on here in their Windows-1250 bytes, while the HTML page above gets
        // them decoded.
        if (TStdLessonForm* page = UiHooks().ShowLessonWindow())
            page->StartStandardExercise(path, lesson.Name, ex.Name);
    } else if (type == ScenarioType::ExWords || type == ScenarioType::ExRandom) {
        int count = 0;
        // The count is read before the hook is tested, so a bad number is reported even if no
        // lesson window can be opened.
        if (!number(2, count) || !UiHooks().ShowLessonWindow)
            return;
        // The generators build the whole text at once; the shipped courses ask for at most 250.
        if (count > MaxGeneratedCount) {
            Tell(TranslateFormat("CourseCountTooLarge",
                                 {exerciseName, FromBytes(ex.Param(2)),
                                  QString::fromLatin1(ScenarioMemberName(CourseNumber_).c_str()),
                                  MaxGeneratedCount}));
            return;
        }
        if (TStdLessonForm* page = UiHooks().ShowLessonWindow()) {
            if (type == ScenarioType::ExWords)
                page->StartWordExercise(ex.Param(3), ex.Param(4), count, lesson.Name, ex.Name);
            else
                page->StartLetterExercise(ex.Param(3), ex.Param(4), count, lesson.Name, ex.Name);
        }
    } else if (type == ScenarioType::Gallery || type == ScenarioType::Bomber) {
        int level = 0;
        const auto& start =
            type == ScenarioType::Gallery ? CourseHooks().StartGallery : CourseHooks().StartBomber;
        // The hook is tested first here, so a level that is no number is reported when there is a
        // game to start.
        if (!start || !number(4, level))
            return;
        if (UiHooks().SetReturnPage)
            UiHooks().SetReturnPage(this);
        // The page steps aside before the game starts, and only after the level has been accepted;
        // a bad parameter leaves it in view.
        hide();
        start(ex.Param(2), ex.Param(3), level);
    } else if (type == ScenarioType::Certificate) {
        // Stays 0, 0 when there is no student or no stored position, and is judged by
        // CertificateReached like any other.
        TCoursePos position{0, 0};
        try {
            if (const auto stored =
                    DM && Student_ >= 0 ? DM->CoursePosition(Student_, CourseNumber_) : std::nullopt)
                position = TCoursePos{stored->Lesson, stored->Exercise};
        } catch (const EDBError& e) {
            Tell(QString::fromUtf8(e.what()));
            // With the position unknown the certificate is not shown.
            return;
        }
        // The position is read afresh from the database for this test instead of being taken from
        // Position_.
        if (!CertificateReached(position, CurrentLesson_, CurrentExercise_)) {
            Tell(Translate("CourseCertificateLocked"));
            return;
        }
        if (!CourseHooks().ShowCertificate)
            return;
        if (UiHooks().SetReturnPage)
            UiHooks().SetReturnPage(this);
        if (TCertificateForm* page = CourseHooks().ShowCertificate())
            page->Fill(FromBytes(ex.Param(2)), CourseNumber_);
    }
}

void TStuddingForm::ExerciseFinished() {
    // Only an exercise this window started counts (the chooser's free exercises end here too).
    if (!std::exchange(Started_, false) || !DM || !DM->Connected() || Student_ < 0)
        return;
    std::optional<TDM::TCoursePosition> stored;
    try {
        stored = DM->CoursePosition(Student_, CourseNumber_);
    } catch (const EDBError& e) {
        Tell(Translate("CourseMarkFailed") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        return;
    }
    // Only the exercise at the student's position is recorded; the student is told why not.
    if (!stored)
        return;
    // Repeating lesson 1, exercise 2 while the stored position is lesson 2, exercise 1 records
    // nothing and names the place where the course goes on.
    if (stored->Lesson != CurrentLesson_ || stored->Exercise != CurrentExercise_) {
        Tell(TranslateFormat("CourseNotAtPosition", {stored->Lesson, stored->Exercise}));
        return;
    }
    const TCoursePos at{CurrentLesson_, CurrentExercise_};
    // Guards the two index operations that follow, since at holds numbers from 1 and the stored
    // position may not fit the loaded course.
    if (!PositionInCourse(Course_, at))
        return;
    const TExercise& ex = Course_.Lessons[size_t(at.Lesson - 1)].Exercises[size_t(at.Exercise - 1)];
    const TAdvance advance = NextCoursePosition(Course_, at);
    TDM::TExerciseMark mark;
    mark.Student = Student_;
    mark.Course = CourseNumber_;
    mark.Lesson = at.Lesson;
    mark.Exercise = at.Exercise;
    mark.Name = ex.Name;
    mark.Parameters = ex.Parameters;
    mark.Type = ex.Type;
    // Stays empty when the course is complete: the last exercise is marked and the position is not
    // moved.
    std::optional<TDM::TCoursePosition> moveTo;
    if (!advance.Complete)
        moveTo = TDM::TCoursePosition{advance.Next.Lesson, advance.Next.Exercise};
    try {
        // The mark and the move go in one call, so that an exercise is not recorded as done with
        // the position left behind it.
        DM->MarkExerciseDone(mark, moveTo);
    } catch (const EDBError& e) {
        // Nothing was written: the position stays and the student may do the exercise again.
        Tell(Translate("CourseMarkFailed") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
        // Rebuilds the rows, so the page shows the marks the database really holds.
        ShowLesson(CurrentLesson_ - 1);
        return;
    }
    // If the next place is lesson 2, exercise 1, Position_ takes it, the page turns to lesson 2
    // and ShowLesson(1) selects row 0, ready for Enter. On a complete course Position_ keeps its
    // old value.
    if (!advance.Complete)
        Position_ = advance.Next;
    CurrentLesson_ = advance.Next.Lesson;
    CurrentExercise_ = advance.Complete ? 1 : advance.Next.Exercise;
    ShowLesson(CurrentLesson_ - 1);
}

// If the student comes back with another course chosen, FormShow notices the changed number and
// reloads.
void TStuddingForm::CoursesBtnClick() {
    if (UiHooks().SetReturnPage)
        UiHooks().SetReturnPage(this);
    if (CourseHooks().ShowScenarioChooser)
        CourseHooks().ShowScenarioChooser();
}

void TStuddingForm::MenuBtnClick() {
    CloseToMainMenu();
}

void TStuddingForm::HelpBtnClick() {
    ShowPopUpHelp(QStringLiteral("help\\help_course.htm"));
}
