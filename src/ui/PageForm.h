// TPageForm: the base of every full-size page shown in the frame. A page that is replaced stays
// alive, hidden, with its state; a page that closes itself is destroyed after the current event
// and created anew by its next "Show". Tab and Shift+Tab go round the page's own controls.
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

class TPageContext;
class TZLBArchive;
class TTyImage;

// The background picture of a page or window ("TyImage1"): the interface archive's `bitmapName`
// at the top left of `host`, under every control made after it. With a `size` it has that size;
// without one it takes the picture's size, or `host`'s while the picture is missing.
TTyImage* MakeBackground(QWidget* host, TZLBArchive* archive, const QString& bitmapName,
                         QSize size = QSize());

class TPageForm : public QWidget {
    Q_OBJECT
public:
    // `context` is the frame's (or a test's) and outlives the page.
    explicit TPageForm(const TPageContext& context, QWidget* parent = nullptr);

    const TPageContext& Context() const { return Context_; }
    // The interface archive of the context (null without one).
    TZLBArchive* Archive() const;

    // Closes this page: it is hidden now and deleted once the event that asked for it has returned.
    void ClosePage();
    // Closes this page and shows the main menu (a page's "Menu" button).
    void CloseToMainMenu();
    // Closes this page and shows the page it was reached from.
    void CloseToReturnPage();

protected:
    // Moves the focus to the page's next (previous) control that Tab reaches, round within the
    // page: the frame's other pages are no stops, nor is the page itself, which holds the focus
    // when it is shown so that its keys (Enter for the default action) reach it.
    bool focusNextPrevChild(bool next) override;

    // The page's background picture over the whole page. Without a `fill` the page never erases
    // itself under the picture (no flicker); with one the page is that colour where no picture is.
    TTyImage* SetPageBackground(const QString& bitmapName, const QColor& fill = QColor());
    // Reports the student's activity on this page to the data module (through the frame), as
    // every page does when it is reached.
    void UpdateSession(const QString& info1, const QString& info2 = QString(),
                       const QString& info3 = QString()) const;

private:
    const TPageContext& Context_;
};
