// The whole interface in each language: the real frame on a copy of the built program folder with
// "Language=en" (or "pl") in its typoria.ini walks every page and its tabs, the students window,
// the lesson with its instruction page, results, statistics, options, the course pages, the
// certificate, the game chooser and top-ten lists, the help and licences pages, the about box and
// a message dialog, and reads what the student sees: the visible widgets' texts, window titles,
// accessible names, list and drop-down entries and the HTML views' plain text. In English a known
// Polish interface word or a word with a Polish letter fails it, in Polish a known English word;
// in both, a label or button whose text does not fit where it is shown. The material is left out:
// the exercise texts (drawn in the typing table, not a widget text), the names and previews of
// texts and poems, the courses' and the bomber's towns' names, fonts' names and the student's
// name. A single letter is a key's name ("ą"), not a word.
#include "app/MainForm.h"
#include "app/Select.h"
#include "app/logon.h"
#include "app/options.h"
#include "app/panel.h"
#include "common/Language.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "course/ScenarioForm.h"
#include "course/certificate.h"
#include "games/GameSelect.h"
#include "games/TopTen.h"
#include "stats/ExerciseSave.h"
#include "stats/Statistics.h"
#include "stats/levels.h"
#include "stats/results.h"
#include "store/DataModule.h"
#include "support/FolderCopy.h"
#include "support/RawSql.h"
#include "ui/HtmlView.h"
#include "ui/MsgDialog.h"
#include "ui/PageContext.h"
#include "ui/TyCheckbox.h"
#include "ui/help.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <set>

namespace {

// Polish words of the interface that have no Polish letter (those are caught by the letters).
const std::set<QString>& PolishWords() {
    static const std::set<QString> words = {
        "uczen",   "ucznia",    "uczniowie",  "wybierz",    "lekcja",   "lekcji",     "pomoc",   "wyniki",
        "opcje",   "koniec",    "palec",      "palce",      "klawisz",  "klawisze",   "strona",  "okno",
        "ekran",   "czcionka",  "czcionki",   "kolor",      "kolory",   "dzwieki",    "bledy",   "czas",
        "poziom",  "gra",       "gry",        "obrazy",     "litery",   "slowa",      "tekst",   "teksty",
        "wiersze", "kurs",      "kursy",      "grupa",      "raport",   "zapisz",     "anuluj",  "tak",
        "nie",     "uwaga",     "galeria",    "bombowiec",  "pauza",    "start",      "menu",    "nowy",
        "drukuj",  "cwiczenia", "statystyka", "certyfikat", "wersja",   "licencje",   "postepy", "przeglad",
        "jedna",   "linia",     "spacja",     "enter",      "metronom", "pogrubiona", "punkty",  "rodzaj",
        "oraz",    "albo",      "jest",       "dla",        "przez",    "bez",        "jeszcze", "wszystkie",
    };
    return words;
}
// Words above that English uses too.
const std::set<QString>& SharedWords() {
    static const std::set<QString> words = {"start", "menu", "enter", "metronom", "gra", "dla"};
    return words;
}

// English words of the interface, for the Polish walk.
const std::set<QString>& EnglishWords() {
    static const std::set<QString> words = {
        "the",      "and",       "of",     "with",    "your",     "you",      "is",       "are",
        "exercise", "exercises", "lesson", "lessons", "student",  "students", "results",  "speed",
        "accuracy", "mistakes",  "help",   "cancel",  "level",    "keys",     "key",      "letters",
        "words",    "game",      "games",  "course",  "courses",  "options",  "keyboard", "screen",
        "font",     "colour",    "sounds", "pause",   "finish",   "abandon",  "about",    "licences",
        "exit",     "new",       "delete", "print",   "report",   "time",     "choose",   "file",
        "text",     "texts",     "poems",  "fingers", "progress",
    };
    return words;
}

QStringList EnglishIn(const QString& text) {
    QStringList found;
    static const QRegularExpression split(QStringLiteral("[^\\p{L}]+"));
    for (const QString& word : text.split(split, Qt::SkipEmptyParts))
        if (EnglishWords().count(word.toLower()))
            found << word;
    return found;
}

const QRegularExpression PolishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));

QString Folded(QString word) {
    static const QString from = QString::fromUtf8("ąćęłńóśźż");
    static const QString to = QStringLiteral("acelnoszz");
    word = word.toLower();
    for (int i = 0; i < from.size(); ++i)
        word.replace(from[i], to[i]);
    return word;
}

// The Polish words of one text: words with a Polish letter, and the listed ones.
QStringList PolishIn(const QString& text) {
    QStringList found;
    static const QRegularExpression split(QStringLiteral("[^\\p{L}]+"));
    for (const QString& word : text.split(split, Qt::SkipEmptyParts)) {
        if (word.size() < 2)
            continue; // a key's name
        const QString folded = Folded(word);
        if (word.contains(PolishLetter) || (PolishWords().count(folded) && !SharedWords().count(folded)))
            found << word;
    }
    return found;
}

QString Plain(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// What the student can read in `root` (itself included when it is a window): one entry per
// text, named by the widget it comes from.
struct TSeen {
    QString Where;
    QString Text;
};

void Collect(QWidget* root, const std::set<QString>& material, std::vector<TSeen>& out) {
    const auto add = [&](QWidget* w, const QString& text) {
        if (!text.trimmed().isEmpty())
            out.push_back({root->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char(' ') +
                               QString::fromLatin1(w->metaObject()->className()),
                           text});
    };
    if (root->isWindow())
        add(root, root->windowTitle());
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root->window()) || material.count(w->objectName()))
            continue;
        bool hidden = false;
        for (QWidget* p = w->parentWidget(); p && p != root->window(); p = p->parentWidget())
            if (material.count(p->objectName()))
                hidden = true;
        if (hidden)
            continue;
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            add(w, a->text(QAccessible::Name));
        add(w, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(w, Plain(l->text()));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(w, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(w, g->title());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            add(w, e->placeholderText());
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(w, c->itemText(i));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                add(w, list->item(i)->text());
        } else if (auto* v = qobject_cast<QTextEdit*>(w))
            add(w, v->toPlainText());
    }
}

// The labels and buttons of `root` whose text does not fit their place: the student would see it
// cut off. A wrapped label needs its lines' height, any other its text's width (each line).
QStringList CutOff(QWidget* root) {
    QStringList cut;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root->window()) || w->width() <= 0)
            continue;
        const QFontMetrics fm(w->font());
        const auto name = [w](const QString& text) {
            return w->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" (") +
                   QString::number(w->width()) + QLatin1Char('x') + QString::number(w->height()) +
                   QLatin1Char(')');
        };
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString text = Plain(l->text());
            if (text.trimmed().isEmpty())
                continue;
            const QRect room = l->contentsRect();
            // A parent shows only what lies inside it: the text's own box must.
            const QWidget* parent = l->parentWidget();
            const QStringList lines = text.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, fm.horizontalAdvance(line));
            const int textWidth = l->wordWrap() ? l->width() : std::min(widest, l->width());
            const int textHeight = std::min(l->height(), l->wordWrap() ? l->heightForWidth(l->width())
                                                                       : int(lines.size()) * fm.height());
            int left = l->x();
            if (l->alignment() & Qt::AlignRight)
                left = l->x() + l->width() - textWidth;
            else if (l->alignment() & Qt::AlignHCenter)
                left = l->x() + (l->width() - textWidth) / 2;
            int top = l->y();
            if (l->alignment() & Qt::AlignVCenter)
                top = l->y() + (l->height() - textHeight) / 2;
            else if (l->alignment() & Qt::AlignBottom)
                top = l->y() + l->height() - textHeight;
            // Every widget it lies in clips it, up to the window.
            const QRect box(left, top, textWidth, textHeight);
            const QWidget* clip = nullptr;
            QPoint at = box.topLeft();
            for (const QWidget* up = parent; up; up = up->parentWidget()) {
                if (!up->rect().contains(QRect(at, box.size()))) {
                    clip = up;
                    break;
                }
                if (up->isWindow())
                    break;
                at += up->pos();
            }
            if (clip) {
                cut << name(text) + QStringLiteral(" outside ") + clip->objectName() + QStringLiteral(" (") +
                           QString::number(clip->width()) + QLatin1Char('x') +
                           QString::number(clip->height()) + QLatin1Char(')');
                continue;
            }
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    cut << name(text) + QStringLiteral(" needs ") +
                               QString::number(l->heightForWidth(l->width()));
                continue;
            }
            if (widest > room.width() || int(lines.size()) * fm.height() > room.height() + 2)
                cut << name(text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty() && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) &&
                b->sizeHint().width() > b->width())
                cut << name(b->text());
        }
    }
    return cut;
}

// Runs `step` on the next modal window as soon as it is up (the step closes it).
void OnNextModal(std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            step(w);
        }
    });
    timer->start();
}

class EnglishWalk : public ::testing::Test {
protected:
    virtual const char* Language() const { return "en"; }
    bool English() const { return QLatin1String(Language()) == QLatin1String("en"); }
    // The walk itself: in English every text is checked for Polish words, in both languages that
    // nothing is cut off.
    void WalkEveryPage();
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(CopyFolder(qEnvironmentVariable("TYPORIA_PROGRAM_DIR"), Dir.path()));
        SetProgramFolder(Dir.path());
        QFile ini(Dir.filePath(QStringLiteral("typoria.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Options]\nLanguage=") + Language() + "\nShowLogonAtStartup=0\n");
        ini.close();
        TLevelTables levels;
        ASSERT_NO_THROW(levels = LoadLevels());
        Settings = std::make_unique<TPrgReg>(Dir.filePath(QStringLiteral("typoria.ini")));
        PrgReg = Settings.get();
        Dm = std::make_unique<TDM>(PrgReg);
        DM = Dm.get();
        Frame = std::make_unique<TPanelForm>(TStartupLogon::Skip);
        PanelForm = Frame.get();
        Frame->SetLevels(levels);
        ASSERT_NO_THROW(Frame->Create());
        ASSERT_EQ(language::Current(), QString::fromLatin1(Language()));
        TRecord r = TRawSql{*Dm}.Student().NewRecord();
        r.SetInteger("ID_GROUP", -1);
        r.SetText("NAME", QString::fromUtf8("Łucja"));
        r.SetInteger("COURSE", -1);
        r.SetText("SEX", QStringLiteral("W"));
        const int student = TRawSql{*Dm}.Student().Append(r).AsInteger("ID_STUDENT");
        ASSERT_EQ(Dm->Logon(-1, student), 0);
        Frame->show();
    }
    void TearDown() override {
        while (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        Frame.reset();
        PanelForm = nullptr;
        DM = nullptr;
        Dm.reset();
        PrgReg = nullptr;
        Settings.reset();
        language::SetCurrent(QStringLiteral("pl"));
        SetProgramFolder(QString());
    }

    // Every Polish word `root` shows, as "where: word in text".
    void Check(QWidget* root, const QString& page, const std::set<QString>& material = {}) {
        QCoreApplication::processEvents();
        std::vector<TSeen> seen;
        Collect(root, material, seen);
        EXPECT_FALSE(seen.empty()) << page.toStdString() << " shows nothing";
        for (const TSeen& s : seen) {
            if (!English()) {
                const QStringList english = EnglishIn(s.Text);
                EXPECT_TRUE(english.isEmpty())
                    << page.toStdString() << " " << s.Where.toStdString() << ": "
                    << english.join(", ").toStdString() << " in \"" << s.Text.toStdString() << "\"";
                continue;
            }
            const QStringList polish = PolishIn(s.Text);
            EXPECT_TRUE(polish.isEmpty())
                << page.toStdString() << " " << s.Where.toStdString() << ": "
                << polish.join(", ").toStdString() << " in \"" << s.Text.toStdString() << "\"";
        }
        const QStringList cut = CutOff(root);
        EXPECT_TRUE(cut.isEmpty()) << page.toStdString() << " cuts off: " << cut.join(", ").toStdString();
        ++Pages;
    }
    // Each tab (skinned check box) of a page clicked in turn, the page checked on each.
    void CheckTabs(QWidget* page, const QString& name, const std::set<QString>& material = {}) {
        const QList<TTyCheckbox*> tabs = page->findChildren<TTyCheckbox*>();
        int n = 0;
        for (TTyCheckbox* tab : tabs) {
            if (!tab->isVisibleTo(page))
                continue;
            QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
            Check(page, name + QStringLiteral(" tab ") + tab->objectName(), material);
            ++n;
        }
        EXPECT_GT(n, 0) << name.toStdString();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TPanelForm> Frame;
    int Pages = 0;
};

} // namespace

void EnglishWalk::WalkEveryPage() {
    Check(Frame->ShowMainMenu(), QStringLiteral("main menu"));

    // The students window, both of its pages.
    {
        TLogonForm logon(Frame->Context(), Frame.get());
        logon.show();
        Check(&logon, QStringLiteral("students window"), {QStringLiteral("StudentsBox1")});
        logon.NewStudentBtnClick();
        Check(&logon, QStringLiteral("new student"));
        logon.hide(); // closing it without a student would end the program
    }

    // Statistics before the first result: the notes that say there is nothing yet.
    CheckTabs(Frame->ShowStatistics(), QStringLiteral("statistics without results"),
              {QStringLiteral("Label1")});

    // The exercise chooser: the names of texts and poems are the material.
    TSelectForm* chooser = Frame->ShowExerciseChooser();
    ASSERT_NE(chooser, nullptr);
    CheckTabs(chooser, QStringLiteral("exercise chooser"),
              {QStringLiteral("ListBox2"), QStringLiteral("ListBox3"), QStringLiteral("TextsPreview"),
               QStringLiteral("PoemsPreview"), QStringLiteral("Keys1Label"), QStringLiteral("Keys2Label")});

    // A finger drill from the Fingers tab: its instruction page, then the lesson page.
    QMetaObject::invokeMethod(chooser, [chooser] { chooser->TabClick(chooser->Tab(3)); });
    QCoreApplication::processEvents();
    bool instructionSeen = false;
    OnNextModal([&](QWidget* instruction) {
        Check(instruction, QStringLiteral("instruction window"));
        const auto* view = instruction->findChild<TTyHtmlView*>();
        const QString finger =
            English() ? QStringLiteral("left little finger") : QString::fromUtf8("lewym małym palcem");
        EXPECT_TRUE(view && view->toPlainText().contains(finger))
            << (view ? view->toPlainText().toStdString() : std::string("no view"));
        instructionSeen = true;
        instruction->close();
    });
    chooser->StartBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return instructionSeen; }, 10000));
    QWidget* lesson = Frame->ClearPanel()->ClientForm();
    ASSERT_NE(lesson, chooser);
    Check(lesson, QStringLiteral("lesson"));

    // The results of a short exercise, saved as the lesson saves one.
    TStatList stats(-1, 0, std::string(), std::string(), std::string());
    for (const char c : std::string("asdf jkl; asdf"))
        stats.Items.push_back({uint8_t(c), 0, 250});
    const TSaveOutcome saved = SaveExercise(stats, *Dm);
    Check(Frame->ShowResults(&saved), QStringLiteral("results"));

    // Statistics, every tab (with the one result above).
    CheckTabs(Frame->ShowStatistics(), QStringLiteral("statistics"),
              {QStringLiteral("Label1")}); // the student's name

    // The class report's proposed file name: the student's own name is the group's here.
    {
        const QString report = Frame->ShowStatistics()->ProposedReportName(QStringLiteral("pdf"));
        EXPECT_TRUE(report.startsWith(English() ? QStringLiteral("report_") : QStringLiteral("raport_")))
            << report.toStdString();
    }

    // Options, every page.
    CheckTabs(Frame->ShowOptions(), QStringLiteral("options"),
              {QStringLiteral("FontComboBox2")}); // fonts' names

    // The course chooser and a course page: the courses' and lessons' names are the material.
    const std::set<QString> courseMaterial = {QStringLiteral("ListCourses")};
    TScenarioForm* courses = Frame->ShowScenarioChooser();
    Check(courses, QStringLiteral("course chooser"), courseMaterial);
    courses->OKBtnClick();
    QCoreApplication::processEvents();
    QWidget* course = Frame->ClearPanel()->ClientForm();
    ASSERT_NE(course, courses);
    Check(course, QStringLiteral("course page"),
          {QStringLiteral("LabelTitle"), QStringLiteral("LabelLesson"), QStringLiteral("ListExercises")});

    // The certificate's own words (the name and the course are the student's).
    {
        TCertificateForm certificate(Frame->Context());
        certificate.Fill(QStringLiteral("help\\course\\certyfikat.htm"), 1);
        QTextDocument doc;
        doc.setHtml(certificate.Html());
        QString text = doc.toPlainText();
        text.remove(QString::fromUtf8("Łucja"));
        const QString completed = English() ? QStringLiteral("has completed the Typoria 2 course")
                                            : QStringLiteral("w programie Typoria 2 kurs");
        EXPECT_TRUE(text.contains(completed)) << text.toStdString();
        if (English()) {
            EXPECT_TRUE(PolishIn(text.section(QStringLiteral("course\n"), 0, 0)).isEmpty())
                << text.toStdString();
        }
    }

    // The game chooser, both games.
    if (QWidget* games = Frame->ShowGameChooser())
        CheckTabs(games, QStringLiteral("game chooser"), {QStringLiteral("ComboBox2")}); // the towns' names
    else
        ADD_FAILURE() << "no game chooser";

    // Both top-ten lists, as a game leaves them (the names in the rows are students').
    for (const auto game : {TTopTenForm::TGame::Gallery, TTopTenForm::TGame::Bomber}) {
        TTopTenForm topTen(Frame->Context(), game, Frame->ClearPanel());
        topTen.resize(800, 600);
        topTen.SetScore(120);
        topTen.SetLevel(2);
        topTen.show();
        std::set<QString> names;
        for (int i = 0; i < 10; ++i)
            names.insert(QStringLiteral("Name%1").arg(i));
        Check(&topTen, QStringLiteral("top ten"), names);
        topTen.hide();
    }

    // The help window: the index and the program's own page with the build's version.
    Check(Frame->ShowHelp(), QStringLiteral("help"));
    THelpForm* about = Frame->ShowHelp(QString::fromLatin1(TMainForm::kProgramPage));
    Check(about, QStringLiteral("licences page"));
    const QString version = (English() ? QStringLiteral("Version ") : QStringLiteral("Wersja ")) +
                            QStringLiteral(TYPORIA_TEST_VERSION);
    EXPECT_TRUE(about->View()->toPlainText().contains(version)) << about->View()->toPlainText().toStdString();

    // The about box and a message dialog.
    bool aboutSeen = false;
    OnNextModal([&](QWidget* box) {
        Check(box, QStringLiteral("about box"));
        aboutSeen = true;
        box->close();
    });
    Frame->ShowMainMenu()->AboutBtnClick();
    EXPECT_TRUE(aboutSeen);
    bool messageSeen = false;
    OnNextModal([&](QWidget* box) {
        Check(box, QStringLiteral("message dialog"));
        messageSeen = true;
        box->close();
    });
    ShowMessageDialog(Translate("MSG012"), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
    EXPECT_TRUE(messageSeen);
    EXPECT_GE(Pages, 20);
}

TEST_F(EnglishWalk, EveryPageSpeaksEnglishAndNothingIsCutOff) {
    WalkEveryPage();
}

class PolishWalk : public EnglishWalk {
protected:
    const char* Language() const override { return "pl"; }
};

TEST_F(PolishWalk, NoEnglishAndNothingIsCutOff) {
    WalkEveryPage();
}

// The check itself: it finds what a tester found.
TEST(EnglishWalkCheck, FindsPolishWordsAndLettersButNotKeysOrEnglish) {
    EXPECT_EQ(PolishIn(QString::fromUtf8("Uczniowie")), QStringList{QStringLiteral("Uczniowie")});
    EXPECT_EQ(PolishIn(QString::fromUtf8("Lewy mały palec")),
              QStringList{QString::fromUtf8("mały")} << "palec");
    EXPECT_EQ(PolishIn(QString::fromUtf8("raport_grupa_2027-01-03.pdf")), QStringList({"raport", "grupa"}));
    EXPECT_TRUE(PolishIn(QString::fromUtf8("Lesson 16: Polish letters: ą and ę")).isEmpty());
    EXPECT_TRUE(PolishIn(QStringLiteral("Start the menu, press Enter")).isEmpty());
    EXPECT_EQ(EnglishIn(QStringLiteral("Finish the exercise")), QStringList({"Finish", "the", "exercise"}));
    EXPECT_TRUE(EnglishIn(QString::fromUtf8("Wybierz jeden z kursów: to proste")).isEmpty());
}
