// The message dialog of the program: a modal question or notice whose title and button captions
// come from the message table, laid out from the system message font.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class QPushButton;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In display order.
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// Dialog results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// The name of a button ("Yes", "OK", ...): its object name and the key of its caption.
QString ButtonName(TMsgDlgBtn button);
int ButtonResult(TMsgDlgBtn button);

// Where everything of a dialog goes, in client coordinates.
struct TMessageLayout {
    int cx = 0, cy = 0; // average letter width and height of the font
    int HorzMargin = 0, VertMargin = 0, HorzSpacing = 0, VertSpacing = 0, ButtonHeight = 0, ButtonSpacing = 0,
        ButtonWidth = 0;
    QRect IconRect; // empty without an icon
    QRect TextRect;
    std::vector<QRect> ButtonRects; // in display order of the requested buttons
    int ClientWidth = 0, ClientHeight = 0;
};

// The layout arithmetic for `text` in `font` with the requested buttons (any order; shown in
// display order) on a screen `screenWidth` wide, the captions in the current message table.
TMessageLayout ComputeMessageLayout(const QFont& font, const QString& text, bool withIcon,
                                    const TMsgDlgButtons& buttons, int screenWidth);

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    TMessageForm(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons, int helpContext,
                 QWidget* parent = nullptr);

    QPushButton* DefaultButton() const { return Default_; }
    QPushButton* CancelButton() const { return Cancel_; }
    const TMessageLayout& Layout() const { return Layout_; }
    int HelpContext() const { return HelpContext_; }

    // The button that is default: OK, else Yes, else Retry. The one Esc presses: Cancel, else No, else OK.
    static TMsgDlgBtn DefaultOf(const TMsgDlgButtons& buttons, bool* found = nullptr);
    static TMsgDlgBtn CancelOf(const TMsgDlgButtons& buttons, bool* found = nullptr);

public Q_SLOTS:
    // Closing the window without a button gives 2 (Cancel's result), whichever way it happens.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TMessageLayout Layout_;
    QPushButton* Default_ = nullptr;
    QPushButton* Cancel_ = nullptr;
    int CancelResult_ = mrCancel;
    int HelpContext_ = 0;
};

// Shows the dialog centred on the screen and returns the result of the button pressed.
int ShowMessageDialog(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons,
                      int helpContext = 0);
// The same with the left edge at x and the top edge at y where these are not negative.
int ShowMessageDialogAt(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons, int x, int y,
                        int helpContext = 0);
// A custom-kind dialog with the OK button only, centred.
void ShowNotice(const QString& text);
