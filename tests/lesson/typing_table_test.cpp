// The typing table widget on real key events (offscreen): typing, drawing, focus and repaint rules.
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "lesson/TypingTable.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using Report = std::pair<int, int>;

namespace {

// A settings store over a temporary typoria.ini, handed to the tables as the lesson page hands its own.
class TypingTableTest : public ::testing::Test {
protected:
    void SetUp() override { Reg_ = std::make_unique<TPrgReg>(Dir_.filePath("typoria.ini")); }

    QString WriteText(const char* name, const QByteArray& bytes) {
        const QString path = Dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A table the lesson window's way: size, look from the settings, reports recorded.
    std::unique_ptr<TTypingTable> MakeTable() {
        auto table = std::make_unique<TTypingTable>(nullptr, ReadTypingOptions(Reg_.get()));
        table->resize(784, 260);
        table->ApplyLookSettings(Reg_.get());
        table->OnKeyTyped = [this](unsigned char e, unsigned char c) { Reports_.emplace_back(e, c); };
        return table;
    }

    static void TypeChar(QWidget* w, QChar ch) {
        // QTest::keyClick asserts on non-ASCII characters; a key event with the text works for all.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    // Saves a picture of the table when TYPORIA_SHOT_DIR is set (to look at the drawing).
    static void Shot(const QImage& image, const char* name) {
        const QByteArray dir = qgetenv("TYPORIA_SHOT_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name));
    }

    // How many pixels of the cell are ink of `colour` rather than of `other`. Text is antialiased,
    // so a pixel is the background blended with its ink: it belongs to the colour whose blend line
    // from the background passes nearest to it.
    static int CountTinted(const QImage& image, const QRect& cell, QColor colour, QColor other) {
        const QRect rect = cell.adjusted(1, 0, -1, 0); // neighbours' antialiasing bleeds a pixel in
        const QColor bg = image.pixelColor(rect.topLeft());
        // Blend factor and distance of `p` from the line bg -> ink.
        auto blend = [&](QColor p, QColor ink, double& t) {
            const double d[3] = {double(ink.red() - bg.red()), double(ink.green() - bg.green()),
                                 double(ink.blue() - bg.blue())};
            const double v[3] = {double(p.red() - bg.red()), double(p.green() - bg.green()),
                                 double(p.blue() - bg.blue())};
            const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            t = dd > 0 ? (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd : 0;
            double r = 0;
            for (int i = 0; i < 3; ++i)
                r += (v[i] - t * d[i]) * (v[i] - t * d[i]);
            return r;
        };
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                double t = 0, tOther = 0;
                const double r = blend(p, colour, t);
                const double rOther = blend(p, other, tOther);
                if (t > 0.4 && r < rOther)
                    ++n;
            }
        return n;
    }

    QTemporaryDir Dir_;
    std::unique_ptr<TPrgReg> Reg_;
    std::vector<Report> Reports_;
};

} // namespace

TEST_F(TypingTableTest, TypesTwoLinesThroughKeyEvents) {
    // "ab ą" and "xy" in cp1250, with a marker line that is not typed.
    const QString path = WriteText("two.txt", "#title=Two\r\nab \xB9\r\nxy\r\n");
    auto table = MakeTable();
    table->show();
    table->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));
    ASSERT_TRUE(table->hasFocus());
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    ASSERT_EQ(Reports_.size(), 1u);
    EXPECT_EQ(Reports_[0], Report('a', 0));

    QTest::keyClick(table.get(), 'a');
    QTest::keyClick(table.get(), 'q'); // wrong: 'b' expected
    QTest::keyClick(table.get(), Qt::Key_Space);
    TypeChar(table.get(), QChar(0x0105)); // ą
    EXPECT_EQ(Reports_.back(), Report(0xB9, 0xB9));
    EXPECT_EQ(table->NextChar(), typing::kEndOfLine);

    // The wrong character is drawn in the error colour, the right one in the correct colour.
    const QImage image = table->grab().toImage();
    Shot(image, "two-lines-typing.png");
    const QRect row = table->TypedRowRect(0);
    const int cell = table->CellWidth();
    const QRect first(0, row.top(), cell, row.height());
    const QRect second(cell, row.top(), cell, row.height());
    const QColor err = QColor::fromRgb(BgrToRgb(table->ErrColor()));
    const QColor cor = QColor::fromRgb(BgrToRgb(table->CorColor()));
    EXPECT_GT(CountTinted(image, second, err, cor), 3);
    EXPECT_EQ(CountTinted(image, second, cor, err), 0);
    EXPECT_GT(CountTinted(image, first, cor, err), 3);
    EXPECT_EQ(CountTinted(image, first, err, cor), 0);

    QTest::keyClick(table.get(), Qt::Key_Return);
    EXPECT_EQ(Reports_.back(), Report(13, 13));
    QTest::keyClick(table.get(), 'x');
    QTest::keyClick(table.get(), 'y');
    const size_t before = Reports_.size();
    QTest::keyClick(table.get(), Qt::Key_Enter); // keypad Enter ends the last line
    ASSERT_EQ(Reports_.size(), before + 1);
    EXPECT_EQ(Reports_.back(), Report(0, 0));
    EXPECT_TRUE(table->Finished());
    EXPECT_EQ(table->KeyCount(), 8);
    EXPECT_EQ(table->ErrorCount(), 1);

    QTest::keyClick(table.get(), 'z');
    EXPECT_EQ(Reports_.size(), before + 1);
    EXPECT_EQ(table->KeyCount(), 8);
}

TEST_F(TypingTableTest, KeysThatAreNotTextAreNotJudged) {
    const QString path = WriteText("keys.txt", "a\tb\xEA\xB9 c\r\n");
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    TTypingTable* table = MakeTable().release();
    layout->addWidget(table);
    layout->addWidget(new QLineEdit);
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    table->setFocus();
    ASSERT_TRUE(table->hasFocus());
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    Reports_.clear();

    QTest::keyClick(table, 'a');
    QTest::keyClick(table, Qt::Key_Tab); // text to type, not a focus move
    EXPECT_EQ(Reports_.back(), Report('\t', '\t'));
    EXPECT_TRUE(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Left);
    QTest::keyClick(table, Qt::Key_Escape);
    QTest::sendKeyEvent(QTest::Click, table, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier); // Ctrl+A
    QTest::sendKeyEvent(QTest::Click, table, Qt::Key_unknown, QString(QChar(0x2192)), Qt::NoModifier);
    EXPECT_EQ(Reports_.size(), 2u);
    EXPECT_EQ(table->KeyCount(), 2);
    EXPECT_TRUE(table->hasFocus());

    QTest::keyClick(table, 'b');
    // ę from an input method's commit string, ą from AltGr+a.
    QInputMethodEvent im;
    im.setCommitString(QString(QChar(0x0119)));
    QApplication::sendEvent(table, &im);
    EXPECT_EQ(Reports_.back(), Report(0xEA, 0xEA));
    QTest::sendKeyEvent(QTest::Click, table, Qt::Key_A, QString(QChar(0x0105)), Qt::GroupSwitchModifier);
    EXPECT_EQ(Reports_.back(), Report(0xB9, 0xB9));
    EXPECT_EQ(table->ErrorCount(), 0);
}

TEST_F(TypingTableTest, KeystrokeRepaintsOnlyTheChangedCellsAndTheCaret) {
    const QString path = WriteText("rows.txt", "first line\r\nsecond line\r\nthird line\r\nfourth line\r\n");
    Reg_->Write(OptKeys::ScrollStyle, 1);
    auto table = MakeTable();
    table->resize(784, 2 * table->LinePitch() + 5); // two rows
    table->show();
    table->setFocus();
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    table->grab(); // paints everything; nothing pending afterwards
    ASSERT_TRUE(table->PendingRepaint().isEmpty());
    const int cell = table->CellWidth();
    const QRect row0 = table->TypedRowRect(0);
    auto cells = [&](const QRect& row, int from, int to) {
        return QRegion(QRect(from * cell, row.top(), (to - from) * cell, row.height()));
    };

    // The new character's cell and its right neighbour (the caret's new place) - never the row.
    QTest::keyClick(table.get(), 'f');
    EXPECT_EQ(table->PendingRepaint(), cells(row0, 0, 2));
    table->grab();
    QTest::keyClick(table.get(), 'x'); // wrong: drawn in the error colour, one cell either side
    EXPECT_EQ(table->PendingRepaint(), cells(row0, 0, 3));
    table->grab();
    QTest::keyClick(table.get(), Qt::Key_Backspace);
    EXPECT_EQ(table->PendingRepaint(), cells(row0, 0, 3));
    table->grab();

    // A correct Enter changes no character: the caret leaves its old place for the next row.
    QTest::keyClicks(table.get(), "irst line");
    table->grab();
    const QRect oldCaret = table->CaretRect();
    QTest::keyClick(table.get(), Qt::Key_Return);
    EXPECT_EQ(table->PendingRepaint(), QRegion(oldCaret) + table->CaretRect());
    EXPECT_EQ(table->CaretRect().top(), table->TypedRowRect(1).top());
    table->grab();
    // A scroll moves every row: everything.
    QTest::keyClicks(table.get(), "second line");
    table->grab();
    QTest::keyClick(table.get(), Qt::Key_Return);
    EXPECT_EQ(table->Logic().TopLine(), 1);
    EXPECT_EQ(table->PendingRepaint(), QRegion(table->rect()));
}

TEST_F(TypingTableTest, PartialRepaintsAddUpToTheWholePicture) {
    // Right and wrong keys, wide and accented letters, tabs, Backspaces, right line ends and a
    // wrong Enter in the middle of a line (drawn as a pilcrow): after every key only what it asked for is
    // painted over the last picture, and at the end that picture is the one a full paint gives, pixel for
    // pixel.
    Reg_->Write(OptKeys::ScrollStyle, 1);
    const QString path = WriteText("mixed.txt", "W\tmama \xbf\xf3\xb3w WWW\r\n\xa3\xf3"
                                                "d\x9f iii mmm\r\nkoniec\r\n");
    auto table = MakeTable();
    table->show();
    table->setFocus();
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    QImage screen(table->size(), QImage::Format_RGB32);
    table->render(&screen);
    const QString keys =
        QStringLiteral("W\tmaxa\b\bma \u017C\u00F3\u0142w WmW\r\u0141\u00F3d\u017A Xii\b\bii mmm\rko\rn");
    int typed = 0;
    for (QChar ch : keys) {
        if (ch == QLatin1Char('\t'))
            QTest::keyClick(table.get(), Qt::Key_Tab);
        else if (ch == QLatin1Char('\b'))
            QTest::keyClick(table.get(), Qt::Key_Backspace);
        else if (ch == QLatin1Char('\r'))
            QTest::keyClick(table.get(), Qt::Key_Return);
        else
            TypeChar(table.get(), ch);
        ++typed;
        ASSERT_FALSE(table->PendingRepaint().isEmpty()) << "key " << typed;
        EXPECT_LT(table->PendingRepaint().boundingRect().width(), table->width() / 2) << "key " << typed;
        const QRegion asked = table->PendingRepaint();
        table->render(&screen, asked.boundingRect().topLeft(), asked); // the region lands where it is
    }
    EXPECT_EQ(table->Logic().CurrentLine(), 2);
    QImage full(table->size(), QImage::Format_RGB32);
    table->render(&full);
    Shot(screen, "partial-repaints.png");
    Shot(full, "partial-repaints-full.png");
    EXPECT_EQ(screen, full);
}

TEST_F(TypingTableTest, DrawsWrongEnterAsPilcrowAndWrongSpaceAsUnderscore) {
    Reg_->Write(OptKeys::EndLineMode, 2);
    Reg_->Write(OptKeys::LessonFontSize, 99); // out of range: the default size
    const QString path = WriteText("marks.txt", "ab cd\r\nef\r\n");
    auto table = MakeTable();
    EXPECT_EQ(table->font().pointSize(), 10);
    table->show();
    table->setFocus();
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    QTest::keyClicks(table.get(), "abxcd");
    QTest::keyClick(table.get(), Qt::Key_Return); // wrong under mode 2, ends the line
    EXPECT_EQ(table->Logic().TypedLines()[0], "abxcd\r");
    QTest::keyClicks(table.get(), "e");
    const QImage image = table->grab().toImage();
    Shot(image, "marks.png");
    const QRect row = table->TypedRowRect(0);
    const int cell = table->CellWidth();
    const QColor err = QColor::fromRgb(BgrToRgb(table->ErrColor()));
    const QColor cor = QColor::fromRgb(BgrToRgb(table->CorColor()));
    EXPECT_GT(CountTinted(image, QRect(5 * cell, row.top(), cell, row.height()), err, cor), 3); // the pilcrow
    EXPECT_GT(CountTinted(image, QRect(2 * cell, row.top(), cell, row.height()), err, cor), 3); // the x
    EXPECT_EQ(CountTinted(image, QRect(3 * cell, row.top(), cell, row.height()), err, cor), 0); // c

    // A wrong space in the middle of the next line shows as an underscore.
    QTest::keyClick(table.get(), Qt::Key_Space);
    const QImage after = table->grab().toImage();
    Shot(after, "marks-space.png");
    const QRect row1 = table->TypedRowRect(1);
    EXPECT_GT(CountTinted(after, QRect(cell, row1.top(), cell, row1.height()), err, cor), 3);
}

TEST_F(TypingTableTest, TabsShowAMarkInTheTemplateAndTheTypedRow) {
    const QString path = WriteText("tabs.txt", "a\tb c\td\r\n");
    auto table = MakeTable();
    table->show();
    table->setFocus();
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    QTest::keyClick(table.get(), 'a');
    EXPECT_EQ(table->NextChar(), typing::kTab);
    QTest::keyClick(table.get(), Qt::Key_Tab); // right
    QTest::keyClick(table.get(), 'b');
    QTest::keyClick(table.get(), Qt::Key_Tab); // wrong: a space was expected
    EXPECT_EQ(Reports_.back(), Report(' ', typing::kTab));
    const QImage image = table->grab().toImage();
    Shot(image, "tabs.png");
    const int cell = table->CellWidth();
    const QRect typed = table->TypedRowRect(0);
    const QRect tmpl(0, typed.top() - table->TextHeight(), table->width(), table->TextHeight());
    const QColor tmp = QColor::fromRgb(BgrToRgb(table->TmpColor()));
    const QColor err = QColor::fromRgb(BgrToRgb(table->ErrColor()));
    const QColor cor = QColor::fromRgb(BgrToRgb(table->CorColor()));
    auto cellAt = [&](const QRect& row, int column) {
        return QRect(column * cell, row.top(), cell, row.height());
    };
    // The template marks both tabs and leaves the blank between them blank.
    EXPECT_GT(CountTinted(image, cellAt(tmpl, 1), tmp, err), 3);
    EXPECT_GT(CountTinted(image, cellAt(tmpl, 5), tmp, err), 3);
    EXPECT_EQ(CountTinted(image, cellAt(tmpl, 3), tmp, err), 0);
    // The typed tabs are marked in the colour of their judgement.
    EXPECT_GT(CountTinted(image, cellAt(typed, 1), cor, err), 3);
    EXPECT_EQ(CountTinted(image, cellAt(typed, 1), err, cor), 0);
    EXPECT_GT(CountTinted(image, cellAt(typed, 3), err, cor), 3);
}

TEST_F(TypingTableTest, EmptyTextIgnoresKeys) {
    auto table = MakeTable();
    table->show();
    EXPECT_EQ(table->LoadExerciseText(Dir_.filePath("none.txt")), -1);
    EXPECT_FALSE(table->HasText());
    QTest::keyClick(table.get(), 'a');
    QTest::keyClick(table.get(), Qt::Key_Backspace);
    EXPECT_TRUE(Reports_.empty());
    EXPECT_EQ(table->KeyCount(), 0);
    table->grab(); // painting an empty table must work
}

TEST_F(TypingTableTest, LongSourceLineIsDrawnWithinTheControl) {
    std::string line(2000, 'w');
    auto table = MakeTable();
    table->show();
    table->LoadLines({line});
    QTest::keyClicks(table.get(), QString(600, QLatin1Char('w')));
    EXPECT_EQ(table->Logic().Column(), 600);
    const QImage image = table->grab().toImage();
    EXPECT_EQ(image.width(), 784 * image.devicePixelRatio());
}

TEST_F(TypingTableTest, MouseTakesFocusWithoutMovingTheCursor) {
    const QString path = WriteText("mouse.txt", "abc def\r\nghi\r\n");
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    TTypingTable* table = MakeTable().release();
    auto* edit = new QLineEdit;
    layout->addWidget(table);
    layout->addWidget(edit);
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    ASSERT_EQ(table->LoadExerciseText(path), 0);
    QTest::keyClicks(table, "ab");
    edit->setFocus();
    ASSERT_FALSE(table->hasFocus());
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_TRUE(table->hasFocus());
    EXPECT_EQ(table->Logic().Column(), 2);
    EXPECT_EQ(table->CaretRect().left(), 2 * table->CellWidth());
    // A shortcut of the page never takes a typing key away from the table.
    QAction action(&parent);
    action.setShortcut(QKeySequence(Qt::Key_C));
    parent.addAction(&action);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    QTest::keyClick(table, 'c');
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(table->Logic().Column(), 3);
}

TEST_F(TypingTableTest, OwnerMayDeleteTheTableWhenTheTextIsComplete) {
    auto* table = new TTypingTable;
    bool completed = false;
    table->OnKeyTyped = [&](unsigned char e, unsigned char c) {
        if (e == 0 && c == 0) {
            completed = true;
            delete table; // the lesson window should use deleteLater; the table must survive this too
        }
    };
    table->LoadLines({"ab"});
    QTest::keyClicks(table, "ab");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(table, &enter); // a press only: there is no table left for the release
    EXPECT_TRUE(completed);
}
