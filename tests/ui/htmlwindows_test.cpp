// Help and HTML windows: pages from the program folder only, Enter acts as OK, a missing page is
// reported with its full path, the lesson page counts as read only when it was shown.
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "resources/ArchiveLoaders.h"
#include "support/FuzzReplay.h"
#include "ui/HTMLInstruction.h"
#include "ui/HtmlView.h"
#include "ui/LessonHTML.h"
#include "ui/PageContext.h"
#include "ui/PopUpHelp.h"
#include "ui/help.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Creates the parent folders first, so a test can name a path below a folder that does not exist
// yet. The ASSERT leaves only this helper, not the calling test. The file is flushed and closed
// when `f` goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class HtmlWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        Program = Root.filePath("program") + "/";
        WriteFile(Program + "help/index.htm", "<html><body><p>Spis treści</p></body></html>");
        WriteFile(Program + "help/Page.htm",
                  "<html><body><p>Zażółć gęślą jaźń</p><a href=\"other.htm#x\">dalej</a></body></html>");
        WriteFile(Program + "help/other.htm", "<html><body><p>Druga strona</p></body></html>");
        WriteFile(Program + "help/cp.htm", QByteArray("<p>\xb9\x9c\xbf</p>")); // cp1250 "ąśż"
        WriteFile(Root.filePath("secret.htm"), "<p>outside</p>");
        SetProgramFolder(Program);
        Context.Navigator = TNavigator();
    }
    void TearDown() override { Context.Navigator = TNavigator(); }

    QTemporaryDir Root;
    QString Program;
    TPageContext Context; // no archive, data module or settings: plain windows
};

// Delivers the press straight to `w` and returns once it is handled, so neither focus nor an
// active window is needed. No release follows.
void SendKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Closes the next modal window once it is up and hands back the text of its message label.
QString* CaptureNotice() {
    // On the heap because the timer fires after this function has returned; the caller owns the
    // string. Call it before the statement that opens the window: that statement blocks, and the
    // zero timer runs inside the window's own event loop.
    auto* text = new QString;
    QTimer::singleShot(0, [text] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        if (auto* label = modal->findChild<QLabel*>("Message"))
            *text = label->text();
        // Ends the modal loop; without it the call that opened the window would not return. If the
        // window has no "Message" label, the text stays empty.
        modal->close();
    });
    return text;
}

TEST_F(HtmlWindows, ViewLoadsProgramPagesIgnoringCaseAndDecodesBothEncodings) {
    TTyHtmlView view;
    // The file on disk is "Page.htm": both the backslash and the different case have to be
    // resolved to find it.
    EXPECT_TRUE(view.LoadPage("help\\PAGE.HTM"));
    EXPECT_TRUE(view.toPlainText().contains(QString::fromUtf8("Zażółć gęślą jaźń")));
    EXPECT_TRUE(view.LoadPage("help\\cp.htm"));
    EXPECT_TRUE(view.toPlainText().contains(QString::fromUtf8("ąśż")));
    EXPECT_FALSE(view.isUndoRedoEnabled() && view.isBackwardAvailable());
}

TEST_F(HtmlWindows, PagesOutsideTheProgramFolderAndRemoteResourcesAreRefused) {
    TTyHtmlView view;
    EXPECT_FALSE(view.LoadPage("..\\secret.htm"));
    EXPECT_TRUE(view.toPlainText().isEmpty());
    EXPECT_FALSE(view.LoadFile(Root.filePath("secret.htm")));
    // From "help" two steps up lead to `Root`, where secret.htm really exists, so the empty path
    // comes from the location and not from a missing file.
    EXPECT_TRUE(TTyHtmlView::PagePath("help\\..\\..\\secret.htm").isEmpty());
    // The page loaded here is the base for the relative addresses below: "../../secret.htm" counts
    // from "help".
    ASSERT_TRUE(view.LoadPage("help\\page.htm"));
    // A refused resource is an empty value of its type, never an invalid one that Qt would then
    // load by itself.
    const QVariant remote = view.loadResource(QTextDocument::ImageResource, QUrl("http://example.org/a.png"));
    EXPECT_EQ(remote.userType(), QMetaType::QImage);
    EXPECT_EQ(remote.value<QImage>().size(), QSize(1, 1));
    const QVariant outside = view.loadResource(QTextDocument::HtmlResource, QUrl("../../secret.htm"));
    EXPECT_EQ(outside.userType(), QMetaType::QString);
    EXPECT_TRUE(outside.toString().isEmpty());
    // The counterpart of the refusals: a neighbouring page inside the folder is handed out with
    // its text.
    EXPECT_TRUE(
        view.loadResource(QTextDocument::HtmlResource, QUrl("other.htm")).toString().contains("Druga"));
}

QImage Filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Counts exact matches only, with the alpha byte masked off; a blended edge pixel of nearly the
// same colour does not count.
int PixelsOf(const QImage& shot, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

// Pictures and style sheets of a page come only from regular files inside the program folder: an
// outside file, a link leading out, a FIFO or a device gives an empty resource, at once.
TEST_F(HtmlWindows, PageResourcesStayInsideTheProgramFolder) {
    // A valid picture that would decode if it were read, so the absence of red below means it was
    // refused. Red stands for outside content throughout this test, green and blue for inside
    // content.
    ASSERT_TRUE(Filled(40, 30, Qt::red).save(Root.filePath("outside.png")));
    ASSERT_TRUE(Filled(12, 10, Qt::green).save(Program + "help/inside.png"));
    WriteFile(Root.filePath("outside.css"), "p { color: #ff0000; } body { background-color: #ff0000; }");
    WriteFile(Program + "help/inside.css", "h1 { color: #0000ff; }");
    QFile::link(Root.filePath("outside.png"), Program + "help/link.png");
    QFile::link(Root.filePath("outside.css"), Program + "help/link.css");
    // Reading this device never reaches an end, so a loader that tried to read the whole file
    // would not come back.
    QFile::link("/dev/zero", Program + "help/zero.png");
    // Nobody writes to these pipes; an ordinary blocking open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(Program + "help/fifo.png").constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(Program + "help/fifo.css").constData(), 0600), 0);
    const QString outsidePng = Root.filePath("outside.png");
    // The outside files are addressed in each form a page can use: relative steps upward, an
    // absolute path, a file URL and a link within the folder. The inside sheet comes last, so it
    // also shows that refused sheets do not stop the following one.
    WriteFile(Program + "help/res.htm",
              ("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"../../outside.css\">"
               "<link rel=\"stylesheet\" type=\"text/css\" href=\"" +
               Root.filePath("outside.css") +
               "\">"
               "<link rel=\"stylesheet\" type=\"text/css\" href=\"link.css\"><link rel=\"stylesheet\" "
               "type=\"text/css\" href=\"fifo.css\">"
               "<link rel=\"stylesheet\" type=\"text/css\" "
               "href=\"inside.css\"></head><body><h1>Tytuł</h1><p>Tekst</p>"
               "<img src=\"inside.png\"><img src=\"../../outside.png\"><img src=\"" +
               outsidePng +
               "\">"
               "<img src=\"file://" +
               outsidePng +
               "\"><img src=\"link.png\"><img src=\"zero.png\">"
               "<img src=\"file:///dev/zero\"><img src=\"fifo.png\"></body></html>")
                  .toUtf8());

    TTyHtmlView view;
    view.resize(700, 400);
    ASSERT_TRUE(view.LoadPage("help\\res.htm"));
    view.show();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(PixelsOf(shot, qRgb(255, 0, 0)), 0);       // no outside picture, text colour or background
    // The exact count, 120, also shows that the picture is drawn once and unscaled, at one shot
    // pixel for each program pixel.
    EXPECT_EQ(PixelsOf(shot, qRgb(0, 255, 0)), 12 * 10); // the picture of the program folder is shown

    // find() leaves the cursor at the end of the match, and charFormat() describes the character
    // before it, here the last letter of the word.
    QTextCursor paragraph = view.document()->find("Tekst");
    ASSERT_FALSE(paragraph.isNull());
    EXPECT_NE(paragraph.charFormat().foreground().color(), QColor(Qt::red));
    QTextCursor title = view.document()->find(QString::fromUtf8("Tytuł"));
    ASSERT_FALSE(title.isNull());
    EXPECT_EQ(title.charFormat().foreground().color(), QColor(Qt::blue)); // the inside sheet applies

    for (const char* refused : {"zero.png", "fifo.png", "link.png", "../../outside.png"}) {
        const QImage image = view.loadResource(QTextDocument::ImageResource, QUrl(refused)).value<QImage>();
        EXPECT_EQ(image.size(), QSize(1, 1)) << refused;
    }
}

// At a device pixel ratio of 2 (the ui_tests_2x run) a page's picture with an "@2x" file beside it
// shows that one at the picture's own size; an "@2x" file that leads out of the program folder is
// refused like any other, and the plain picture is shown.
TEST_F(HtmlWindows, HiDpiPicturesOfAPageComeFromTheirTwiceSizedFile) {
    if (PictureRatio() < 2)
        GTEST_SKIP() << "needs a device pixel ratio of 2 (run as ui_tests_2x)";
    ASSERT_TRUE(Filled(12, 10, Qt::green).save(Program + "help/pic.png"));
    ASSERT_TRUE(Filled(24, 20, Qt::blue).save(Program + "help/pic@2x.png"));
    ASSERT_TRUE(Filled(12, 10, Qt::green).save(Program + "help/other.png"));
    ASSERT_TRUE(Filled(24, 20, Qt::red).save(Root.filePath("outside.png")));
    // Only the "@2x" file leads outside; other.png itself is a regular file in the folder and must
    // remain usable.
    QFile::link(Root.filePath("outside.png"), Program + "help/other@2x.png");
    WriteFile(Program + "help/pics.htm",
              "<html><body><img src=\"pic.png\"><img src=\"other.png\"></body></html>");

    TTyHtmlView view;
    view.resize(300, 200);
    ASSERT_TRUE(view.LoadPage("help\\pics.htm"));
    const QImage sharp = view.loadResource(QTextDocument::ImageResource, QUrl("pic.png")).value<QImage>();
    // 24 x 20 pixels at ratio 2 take up 12 x 10 on the page, the size of pic.png.
    EXPECT_EQ(sharp.size(), QSize(24, 20));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    const QImage refused = view.loadResource(QTextDocument::ImageResource, QUrl("other.png")).value<QImage>();
    EXPECT_EQ(refused.size(), QSize(12, 10));
    EXPECT_EQ(refused.devicePixelRatio(), 1.0);

    view.show();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(PixelsOf(shot, qRgb(0, 0, 255)), 24 * 20); // drawn at 12 x 10 of the program's pixels
    EXPECT_EQ(PixelsOf(shot, qRgb(255, 0, 0)), 0);
    // Both plain pictures are green, so this also shows that pic.png was not drawn: 12 x 10
    // doubled each way gives 480 pixels, and two such pictures would give 960.
    EXPECT_EQ(PixelsOf(shot, qRgb(0, 255, 0)), 24 * 20); // the plain one, doubled by the screen
}

TEST_F(HtmlWindows, PagesThatAreNotRegularFilesOrTooLargeAreNotLoaded) {
    ASSERT_EQ(mkfifo(QFile::encodeName(Program + "help/fifo.htm").constData(), 0600), 0);
    QFile::link("/dev/zero", Program + "help/zero.htm");
    // Unlike the links that lead out, this one ends at a regular file inside the folder and is
    // followed: the target decides, not the fact of being a link.
    QFile::link(Program + "help/index.htm", Program + "help/link.htm");
    QFile big(Program + "help/big.htm");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 16 << 20 is 16,777,216 bytes, so the file is one byte over 16 MiB. resize() sets the length
    // without the test having to build the content.
    ASSERT_TRUE(big.resize(qint64(16 << 20) + 1));
    big.close();
    const struct {
        const char* page;
        bool loads;
    } cases[] = {{"help\\fifo.htm", false},
                 {"help\\zero.htm", false},
                 {"help", false},
                 {"help\\big.htm", false},
                 {"help\\link.htm", true}};
    for (const auto& c : cases) {
        // A fresh view for each case, so text left by an earlier page cannot satisfy the check.
        TTyHtmlView view;
        EXPECT_EQ(view.LoadPage(c.page), c.loads) << c.page;
        EXPECT_EQ(view.toPlainText().contains(QString::fromUtf8("Spis treści")), c.loads) << c.page;
    }
}

// Qt's HTML parser is slow on deep nesting and on sheer size: such pages are measured first and
// a page saying why stands in their place.
TEST_F(HtmlWindows, PagesTooLargeOrTooDeeplyNestedShowWhyInstead) {
    const auto nested = [](const char* open, const char* close, int depth) {
        QByteArray page;
        for (int i = 0; i < depth; ++i)
            page += open;
        page += "<p>Spis</p>";
        for (int i = 0; i < depth; ++i)
            page += close;
        return page;
    };
    WriteFile(Program + "help/divs.htm", nested("<div>", "</div>", 33));
    WriteFile(Program + "help/lists.htm", nested("<UL><li>", "</li></UL>", 5000));
    WriteFile(Program + "help/tables.htm", nested("<table><tr><td>", "</td></tr></table>", 40));
    WriteFile(Program + "help/flat.htm", nested("<div>", "</div>", 32) + QByteArray(10000, ' ') +
                                             nested("<div></div><div>", "</div>", 32));
    WriteFile(Program + "help/long.htm", "<p>Spis</p>" + QByteArray((1 << 20) - 10, 'x'));
    TTranslations table;
    table.LoadFromStream(
        "HelpPageTooDeep=Strona %s za gleboka (%d).\nHelpPageTooLarge=Strona %s za duza (%d KB).\n");
    Translations = &table;
    const struct {
        const char* Page;
        const char* Shown;
    } cases[] = {
        {"help\\divs.htm", "divs.htm za gleboka (32)."},
        {"help\\lists.htm", "lists.htm za gleboka (32)."},
        {"help\\tables.htm", "tables.htm za gleboka (32)."},
        {"help\\long.htm", "long.htm za duza (1024 KB)."},
        {"help\\flat.htm", "Spis"},
    };
    for (const auto& c : cases) {
        TTyHtmlView view;
        EXPECT_TRUE(view.LoadPage(c.Page)) << c.Page;
        const QString shown = view.toPlainText();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.Shown)))
            << c.Page << ": " << shown.left(200).toStdString();
        EXPECT_NE(shown.contains(QStringLiteral("Spis")), QByteArray(c.Shown) != "Spis") << c.Page;
    }
    Translations = nullptr;
}

TEST_F(HtmlWindows, LinksToLocalPagesAreFollowedWithoutHistory) {
    TTyHtmlView view;
    ASSERT_TRUE(view.LoadPage("help\\page.htm"));
    Q_EMIT view.anchorClicked(QUrl("other.htm#x"));
    EXPECT_TRUE(view.toPlainText().contains("Druga strona"));
    EXPECT_FALSE(view.isBackwardAvailable());
}

TEST_F(HtmlWindows, PopUpHelpMissingPageShowsTheFullPathAndEnterIsOk) {
    TPopUpHelpForm form(nullptr, nullptr);
    std::unique_ptr<QString> notice(CaptureNotice());
    EXPECT_FALSE(form.LoadPage("help\\help_missing.htm"));
    EXPECT_EQ(*notice, Program + "help/help_missing.htm");
    EXPECT_EQ(form.windowTitle(), "Help"); // the message table's "Help"; without a table, the key

    TTranslations table;
    table.LoadFromLines({"Help=Pomoc"});
    Translations = &table;
    EXPECT_EQ(TPopUpHelpForm(nullptr, nullptr).windowTitle(), "Pomoc");
    Translations = nullptr;

    form.show();
    SendKey(form.View(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(HtmlWindows, ShowInstructionTitlesFromTheMessageTableAndClosesWithEnter) {
    TTranslations table;
    table.LoadFromLines({"About=O programie"});
    Translations = &table;
    QString title, text;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TMessageForm2*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        title = form->windowTitle();
        text = form->View()->toPlainText();
        SendKey(form, Qt::Key_Enter);
    });
    ShowInstruction(Context, "About", "help\\page.htm");
    Translations = nullptr;
    EXPECT_EQ(title, "O programie");
    EXPECT_TRUE(text.contains(QString::fromUtf8("Zażółć")));
}

TEST_F(HtmlWindows, HelpPageReportsTheActivityLoadsTheIndexAndReturnsToTheMenu) {
    QString info1 = "unset";
    int menus = 0;
    TNavigator& hooks = Context.Navigator;
    hooks.UpdateSession = [&](const QString& a, const QString&, const QString&) { info1 = a; };
    hooks.ShowMainMenu = [&] { ++menus; };
    QPointer<THelpForm> form = new THelpForm(Context);
    form->show();
    EXPECT_EQ(info1, "help");
    EXPECT_TRUE(form->PageLoaded());
    EXPECT_TRUE(form->View()->toPlainText().contains(QString::fromUtf8("Spis treści")));
    SendKey(form->View(), Qt::Key_Return);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(HtmlWindows, LessonPageFinishesTheExerciseOnlyWhenThePageWasShown) {
    int returns = 0, finished = 0;
    QStringList session;
    TNavigator& hooks = Context.Navigator;
    hooks.ShowReturnPage = [&] { ++returns; };
    hooks.ExerciseFinished = [&] { ++finished; };
    hooks.UpdateSession = [&](const QString& a, const QString& b, const QString& c) { session = {a, b, c}; };
    TLessonHtmlForm form(Context);
    form.ShowLessonPage("help\\page.htm", "Lekcja 1", "Czytanka");
    EXPECT_EQ(session, (QStringList{"Lekcja 1", "Czytanka", ""}));
    EXPECT_TRUE(form.PageLoaded());
    SendKey(&form, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(finished, 1);

    form.ShowLessonPage("help\\nothing.htm", "Lekcja 1", "Brak");
    EXPECT_FALSE(form.PageLoaded());
    EXPECT_TRUE(form.View()->toPlainText().contains(Program + "help/nothing.htm"));
    form.findChild<QPushButton*>("EnterButton")->click();
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(finished, 1);
}

// A real key press through the window system: it reaches whatever widget has the focus.
void PressOnWindow(QWidget* window, int key) {
    // windowHandle() exists only for a widget with a native window of its own, so pass a top-level
    // window that has been shown.
    QTest::keyClick(window->windowHandle(), Qt::Key(key));
}

// Opens a modal window with `open` and, once it is up and active, presses `key` on it. True when
// the key closed it; a window the key did not close is closed after two seconds.
bool KeyClosesModal(const std::function<void()>& open, int key) {
    bool pressed = false, forced = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until the window is active the key might not reach it, so the poll waits; after the
        // first press later ticks do nothing.
        if (!modal || pressed || QApplication::activeWindow() != modal)
            return;
        pressed = true;
        PressOnWindow(modal, key);
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        // Also covers a window that never became active: closing it lets `open` return, so a
        // failure costs two seconds instead of a hang.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            forced = true;
            modal->close();
        }
    });
    poll.start();
    giveUp.start(2000);
    // Blocks in the modal window's event loop, which is what drives both timers. They are locals
    // and stop when the function returns.
    open();
    // For a window that never became active `pressed` is false; for one that ignored the key
    // `forced` is true. Either gives false.
    return pressed && !forced;
}

TEST_F(HtmlWindows, HelpWindowsTakeTheFocusSoEnterAndEscapeCloseThem) {
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(KeyClosesModal([this] { ShowPopUpHelp(Context, "help\\page.htm"); }, key))
            << "pop-up help";
        EXPECT_TRUE(KeyClosesModal([this] { ShowInstruction(Context, "Help", "help\\page.htm"); }, key))
            << "instruction";

        // The help page replaces the menu page in the frame, whose button had the focus.
        int menus = 0;
        TNavigator& hooks = Context.Navigator;
        hooks.ShowMainMenu = [&] { ++menus; };
        QWidget frame;
        frame.resize(800, 600);
        auto* menu = new QWidget(&frame);
        auto* button = new QPushButton("Pomoc", menu);
        frame.show();
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
        menu->hide();
        QPointer<THelpForm> help = new THelpForm(Context, &frame);
        help->show();
        PressOnWindow(&frame, key);
        EXPECT_EQ(menus, 1) << "help page";
        EXPECT_TRUE(help.isNull() || !help->isVisible()); // closed (and perhaps deleted already)
        Context.Navigator = TNavigator();
    }
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayHtml);

// The inputs kept from fuzzing the help view (shipped pages, deep blocks, resource names leading
// out through "..", links, absolute names and a NUL after a link's name) keep its rules.
TEST(HtmlView, InputsKeptFromFuzzingKeepPagesBoundedAndResourcesInside) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_HTML), ReplayHtml);
}
