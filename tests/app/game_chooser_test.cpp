// The main menu's games button and the frame's games window: made on first use, kept while hidden,
// and not made at all when the gallery's configuration cannot be read.
#include "app/MainForm.h"
#include "app/panel.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "games/GalleryConfig.h"
#include "games/GamePage.h"
#include "games/GameSelect.h"
#include "support/BuiltInterface.h"
#include "ui/PageContext.h"
#include "ui/TyButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each test gets its own copy of three program files in a temporary folder, so a test may damage
// gallery.xml without harm to the next one. The gallery's configuration is read in SetUp while the
// copy is still whole, and a timer closes modal windows and keeps their messages for the test to
// check.
struct GameChooserTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        const QString program = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("gallery")));
        for (const QString& name : {QStringLiteral("interface.zlb"), QStringLiteral("gallery/gallery.xml"),
                                    QStringLiteral("gallery/t_pejzaze.zlb")})
            ASSERT_TRUE(QFile::copy(program + QLatin1Char('/') + name, Dir.filePath(name)))
                << name.toStdString();
        SetProgramFolder(Dir.path());
        ASSERT_NO_THROW(Interface.emplace(Dir.filePath(QStringLiteral("interface.zlb"))));
        PanelForm = &Frame;
        Frame.Games().GalleryConfig.Load();
        Frame.Games().GalleryConfig.LoadThemes();

        // A modal window run by exec has its own event loop inside the click that opened it, so
        // the test would wait there for ever. The timer still fires in that loop, notes the text
        // and closes the window, which lets the click return.
        Closer.setInterval(20);
        QObject::connect(&Closer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* label = w->findChild<QLabel*>(QStringLiteral("Message")))
                    ModalTexts << label->text();
                w->close();
            }
        });
        Closer.start();
    }
    void TearDown() override {
        // The frame is a member and is destroyed only after TearDown, so the global pointer to it
        // is cleared first.
        PanelForm = nullptr;
        Interface.reset();
        SetProgramFolder(QString());
    }

    QTemporaryDir Dir;
    std::optional<TBuiltInterface> Interface;
    TPanelForm Frame{TStartupLogon::Skip};
    QTimer Closer;
    QStringList ModalTexts;
};

} // namespace

TEST_F(GameChooserTest, TheGamesButtonShowsOneChooserThatKeepsItsStateWhileHidden) {
    TMainForm* menu = Frame.ShowMainMenu();
    Q_EMIT menu->GamesBtn->Click();
    auto* chooser = qobject_cast<TGameSelectForm*>(Frame.ClearPanel()->ClientForm());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(menu->isHidden());
    // The text is a marker: together with the unchanged pointer after the second click, it shows
    // that the window was hidden and not made anew.
    chooser->Edit3->setText(QStringLiteral("qw"));

    Frame.ShowMainMenu();
    EXPECT_TRUE(chooser->isHidden());
    Q_EMIT menu->GamesBtn->Click();
    EXPECT_EQ(Frame.ClearPanel()->ClientForm(), chooser);
    EXPECT_EQ(chooser->Edit3->text(), QStringLiteral("qw"));
    EXPECT_TRUE(ModalTexts.isEmpty());
}

TEST_F(GameChooserTest, AnUnreadableGalleryConfigIsToldAndTheMenuStays) {
    QFile xml(Dir.filePath(QStringLiteral("gallery/gallery.xml")));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Both elements stay open, so the XML is not well formed. SetUp has already read the good
    // file, so the message expected below depends on the click reading it again.
    xml.write("<Gallery><Levels>");
    xml.close();
    TMainForm* menu = Frame.ShowMainMenu();
    Q_EMIT menu->GamesBtn->Click();
    EXPECT_EQ(Frame.ClearPanel()->ClientForm(), menu);
    EXPECT_FALSE(menu->isHidden());
    ASSERT_EQ(ModalTexts.size(), 1);
    EXPECT_TRUE(ModalTexts[0].startsWith(Translate("GalleryConfigUnreadable")));
    EXPECT_TRUE(Frame.ClearPanel()->findChildren<TGameSelectForm*>().isEmpty());
}
