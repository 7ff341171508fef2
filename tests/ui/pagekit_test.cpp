// The page kit: the tabbed-page shell driven by real clicks, a label's own ink on a page whose style
// sheet colours every label, and the palette's names in style sheets.
#include "UiTestUtil.h"
#include "ui/HousePalette.h"
#include "ui/PageLabel.h"
#include "ui/TabbedPages.h"
#include "ui/TyCheckbox.h"

#include <QLabel>
#include <QStackedWidget>

namespace {

using namespace uitest;

const QColor kOut(90, 90, 90), kChecked(250, 250, 250);

// Every face opaque but its bottom row (the bottom-left pixel names the transparent colour).
std::vector<Member> TabFaces(const std::vector<std::string>& prefixes) {
    std::vector<Member> members;
    for (const std::string& p : prefixes) {
        const QImage out = ShapedFace(40, 20, QRect(0, 0, 40, 19), kOut);
        const QImage checked = ShapedFace(40, 20, QRect(0, 0, 40, 19), kChecked);
        members.push_back({p + "_out.bmp", Bmp(out)});
        members.push_back({p + "_over.bmp", Bmp(out)});
        members.push_back({p + "_check.bmp", Bmp(checked)});
        members.push_back({p + "_overcheck.bmp", Bmp(checked)});
    }
    return members;
}

QColor At(const QImage& image, const QWidget* w) {
    return image.pixelColor(w->geometry().center());
}

// A row made in another order than the pages (the games' chooser puts its second page first): each
// tab shows its own page, a click checks that tab alone, and the row's place follows the widths.
TEST(TabbedPages, AClickedTabAloneIsCheckedAndShowsItsPage) {
    ArchiveFixture archive(TabFaces({"A", "B", "C"}));
    QWidget host;
    host.resize(300, 200);
    TTabbedPages pages(&host, QRect(0, 40, 300, 160), 3, QStringLiteral("Page%1"),
                       QStringLiteral("Notebook"));
    int clicks = 0;
    pages.AddTabs(&host, {{"TabC", "C", 10, 50, 2}, {"TabA", "A", -1, 40, 0}, {"TabB", "B", -1, 60, 1}}, 5,
                  &archive.Open(), [&](TTyCheckbox* tab) {
                      ++clicks;
                      pages.Show(tab);
                  });
    host.show();

    EXPECT_EQ(pages.Stack()->objectName(), QStringLiteral("Notebook"));
    EXPECT_EQ(pages.Page(2)->objectName(), QStringLiteral("Page2"));
    EXPECT_EQ(pages.Tab(2)->objectName(), QStringLiteral("TabC"));
    EXPECT_EQ(pages.Tab(2)->x(), 10);
    EXPECT_EQ(pages.Tab(0)->x(), 60);
    EXPECT_EQ(pages.Tab(1)->x(), 100);

    for (int page : {1, 2, 0}) {
        TTyCheckbox* tab = pages.Tab(page);
        Press(tab, QPoint(5, 5));
        Release(tab, QPoint(5, 5));
        EXPECT_EQ(pages.Stack()->currentIndex(), page);
        EXPECT_TRUE(pages.Page(page)->isVisible());
        const QImage shown = host.grab().toImage();
        for (int other = 0; other < 3; ++other) {
            EXPECT_EQ(pages.Tab(other)->Checked(), other == page)
                << "tab " << other << " after page " << page;
            EXPECT_EQ(At(shown, pages.Tab(other)), other == page ? kChecked : kOut)
                << "tab " << other << " after page " << page;
        }
    }
    EXPECT_EQ(clicks, 3);
}

int Pixels(const QImage& image, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The statistics page colours every label through its style sheet; a label of another ink keeps
// its own only through a sheet of its own.
TEST(PageLabel, ItsOwnInkWinsOverThePagesStyleSheet) {
    QWidget host;
    host.resize(400, 100);
    host.setStyleSheet(QStringLiteral("QLabel { color: #ff0000; }"));
    const QFont font = PageFont(24, true);
    QLabel* own = MakePageLabel(&host, QStringLiteral("Own"), QStringLiteral("MMMM"), QRect(0, 0, 200, 50),
                                Qt::AlignLeft, font, house::kAccent, TInk::OwnSheet);
    QLabel* plain = MakePageLabel(&host, QStringLiteral("Plain"), QStringLiteral("MMMM"),
                                  QRect(0, 50, 200, 50), Qt::AlignLeft, font, house::kAccent);
    host.show();
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto accent = [](QColor c) { return c.blue() > 100 && c.red() < 60; };
    const QImage ownShown = own->grab().toImage();
    EXPECT_EQ(Pixels(ownShown, red), 0);
    EXPECT_GT(Pixels(ownShown, accent), 50);
    EXPECT_GT(Pixels(plain->grab().toImage(), red), 50) << "without its own sheet the page's ink wins";
}

TEST(HousePalette, SheetsNameTheHouseColours) {
    EXPECT_EQ(house::Sheet("a: @inksoft; b: @ink; c: @infoink; d: @lightblue; e: @blue;"),
              QStringLiteral("a: #4a6280; b: #1b2f4a; c: #3b5578; d: #3f7fc1; e: #245b93;"));
    EXPECT_FALSE(house::PageSheet().contains(QLatin1Char('@')));
}

} // namespace
