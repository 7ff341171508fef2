// The tabbed-page shell: a row of skinned tabs over a stack of pages, one tab checked and its page
// shown. The statistics, the exercise chooser, the options and the games' chooser are built on it.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QStackedWidget;
class QWidget;
class TTyCheckbox;
class TZLBArchive;

// One tab: its object name, the prefix of its faces ("<prefix>_out.bmp", ...), where it starts (a
// negative x: right after the tab before it), its width, and the page it shows (by default its
// place in the row).
struct TTabFace {
    const char* Name;
    const char* Prefix;
    int X;
    int Width;
    int Page = -1;
};

class TTabbedPages {
public:
    // `pageCount` empty pages in a stack at `area` of `host`; page i is named `pageNames` with i
    // put in for "%1", the stack `stackName` (if any).
    TTabbedPages(QWidget* host, const QRect& area, int pageCount, const QString& pageNames,
                 const QString& stackName = QString());

    // The tab row on `tabHost` at `top`, made from left to right (the order Tab goes round). A click calls
    // `onClick` with the tab; the page decides what a click does, and calls Show for the usual part.
    void AddTabs(QWidget* tabHost, const std::vector<TTabFace>& tabs, int top, TZLBArchive* archive,
                 const std::function<void(TTyCheckbox*)>& onClick);

    // Checks `tab` alone and shows its page; returns the page's index.
    int Show(const TTyCheckbox* tab);

    QStackedWidget* Stack() const { return Stack_; }
    QWidget* Page(int index) const;
    // The tab that shows page `index`.
    TTyCheckbox* Tab(int index) const { return Tabs_[size_t(index)]; }

private:
    QStackedWidget* Stack_ = nullptr;
    std::vector<TTyCheckbox*> Tabs_; // by page
};
