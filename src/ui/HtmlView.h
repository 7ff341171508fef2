// The HTML view of the help and lesson windows: local pages of the program folder only, no
// history, no border; external links go to the desktop's browser.
#pragma once

#include <QTextBrowser>

class TTyHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TTyHtmlView(QWidget* parent = nullptr);

    // The absolute path of a page named relative to the program folder ("help\index.htm"), in the
    // interface language when there is a page for it, or an empty string when the name leads
    // outside the program folder.
    static QString PagePath(const QString& relativePath);
    // True when `absolutePath` lies inside the program folder (after resolving "..", links).
    static bool InsideProgramFolder(const QString& absolutePath);

    // Loads a page named relative to the program folder. False (and an empty view) when the page
    // is missing, unreadable or outside the program folder.
    bool LoadPage(const QString& relativePath);
    // Loads a page by absolute path (it must lie inside the program folder).
    bool LoadFile(const QString& absolutePath);
    QString CurrentFile() const { return Current_; }

    // A view on a page that is often hidden (the tabs of the exercise chooser): a page is laid out
    // only while the view is shown, and dropped again when it is hidden; it is read anew (and
    // scrolled back to where it was) when the view is shown again. LoadPage/LoadFile still check
    // and report the page at once.
    void SetLoadWhenShown(bool on);
    // True while the view holds its page's document (always, unless SetLoadWhenShown is on).
    bool PageLoaded() const { return !Pending_; }

    // Why the page `bytes` read from `path` is not given to Qt's parser (larger than 1 MB, or blocks
    // nested deeper than 32), in the interface language; empty for a page that may be shown.
    static QString PageRefusal(const QByteArray& bytes, const QString& path);

    // Pages, style sheets and pictures: regular files inside the program folder of at most 16 MB.
    // Anything else gives an empty value of the asked type (a picture: a transparent dot).
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LinkClicked(const QUrl& url);
    // Reads and shows the current page; false (and an empty view) when it cannot be read.
    bool ShowCurrent();
    void Drop();

    QString Current_;
    bool LoadWhenShown_ = false;
    bool Pending_ = false; // Current_ is not in the document yet (or no more)
    int PendingScroll_ = 0;
};
