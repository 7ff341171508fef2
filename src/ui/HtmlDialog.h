// The modal HTML window behind the instruction window and the pop-up help: one page of the
// program folder in a skinned window that takes its background picture's size, centred on the
// frame, closed with OK, Enter or Escape.
#pragma once

#include "ui/HtmlWindowParts.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class TZLBArchive;

// What tells the windows apart: their name (also the section of their captions), picture, size
// before the picture is known, and where the view and the OK button sit.
struct THtmlDialogLook {
    QString Name;
    QString Background;
    QSize Size;
    QRect View;
    QPoint OK;
};

class THtmlDialog : public QDialog {
    Q_OBJECT
public:
    // Pictures and captions from `archive`; centred on `parent` (the frame), or on the screen.
    THtmlDialog(const THtmlDialogLook& look, TZLBArchive* archive, QWidget* parent);
    // What the window held (its page, its background picture) goes back to the system once it is gone.
    ~THtmlDialog() override;
    TTyHtmlView* View() const { return Parts_.View; }
    // Loads the page; when it cannot be loaded, a notice names its full path (the window stays empty).
    bool LoadPage(const QString& pagePath);

protected:
    void showEvent(QShowEvent* event) override;

private:
    THtmlWindowParts Parts_;
};
