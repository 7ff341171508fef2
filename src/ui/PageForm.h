// TPageForm: the base of every full-size page shown in the frame. A page that is replaced stays
// alive, hidden, with its state; a page that closes itself is destroyed after the current event
// and created anew by its next "Show".
#pragma once

#include <QWidget>

class TPageForm : public QWidget {
    Q_OBJECT
public:
    explicit TPageForm(QWidget* parent = nullptr);

    // Closes this page: it is hidden now and deleted once the event that asked for it has returned.
    void ClosePage();
};
