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

    // Pages, style sheets and pictures: regular files inside the program folder of at most 16 MB.
    // Anything else gives an empty value of the asked type (a picture: a transparent dot).
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void LinkClicked(const QUrl& url);

    QString Current_;
};
