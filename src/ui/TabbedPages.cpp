/*
 * Pairs a stack of empty pages with a row of tab check boxes. The constructor makes the pages,
 * AddTabs makes the tabs, and each tab carries its page index in its Tag. A click only calls the
 * caller's handler; the page changes when Show is called with that tab.
 */
#include "ui/TabbedPages.h"

#include "ui/TyCheckbox.h"

#include <QStackedWidget>

namespace {
constexpr int kTabHeight = 45;
}

TTabbedPages::TTabbedPages(QWidget* host, const QRect& area, int pageCount, const QString& pageNames,
                           const QString& stackName) {
    Stack_ = new QStackedWidget(host);
    if (!stackName.isEmpty())
        Stack_->setObjectName(stackName);
    Stack_->setGeometry(area);
    // The page's background picture shows through the stack and its pages.
    Stack_->setAutoFillBackground(false);
    for (int i = 0; i < pageCount; ++i) {
        auto* page = new QWidget(Stack_);
        // The pattern's place marker takes the index from 0: "Page%1" gives "Page0", "Page1".
        page->setObjectName(pageNames.arg(i));
        page->setAutoFillBackground(false);
        Stack_->addWidget(page);
    }
}

void TTabbedPages::AddTabs(QWidget* tabHost, const std::vector<TTabFace>& tabs, int top, TZLBArchive* archive,
                           const std::function<void(TTyCheckbox*)>& onClick) {
    int x = 0;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TTabFace& face = tabs[i];
        // A negative Page means the tab's own position in the list.
        const int page = face.Page >= 0 ? face.Page : int(i);
        auto* tab = new TTyCheckbox(tabHost);
        tab->setObjectName(QString::fromLatin1(face.Name));
        tab->SetTag(page);
        tab->SetTabFaceNames(QString::fromLatin1(face.Prefix));
        tab->SetArchive(archive);
        // A negative X puts the tab right after the previous one: widths 100 and 120 start at 0
        // and 100.
        if (face.X >= 0)
            x = face.X;
        tab->setGeometry(x, top, face.Width, kTabHeight);
        x += face.Width;
        QObject::connect(tab, &TTyCheckbox::Click, tabHost, [onClick, tab] { onClick(tab); });
        // Tabs_ is indexed by page, not by tab order, so pages without a tab leave null entries,
        // which Show skips.
        if (Tabs_.size() <= size_t(page))
            Tabs_.resize(size_t(page) + 1, nullptr);
        Tabs_[size_t(page)] = tab;
    }
}

int TTabbedPages::Show(const TTyCheckbox* tab) {
    for (TTyCheckbox* t : Tabs_)
        if (t)
            t->SetChecked(t == tab);
    Stack_->setCurrentIndex(tab->Tag());
    return tab->Tag();
}

QWidget* TTabbedPages::Page(int index) const {
    return Stack_->widget(index);
}
