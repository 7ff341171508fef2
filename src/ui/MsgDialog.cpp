/*
 * Builds and runs the modal message dialog. ShowNotice and ShowMessageDialog both end in
 * ShowMessageDialogAt, which creates a TMessageForm on the stack, positions it and runs exec. The
 * form takes its geometry from ComputeMessageLayout and then creates the icon, text and buttons in
 * those rectangles. Both sides pass the request through InDisplayOrder, so the n-th button belongs
 * to the n-th rectangle. The result leaves through done: the number of the pressed button, or
 * mrCancel from reject.
 */
#include "MsgDialog.h"

#include "common/translations.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

// A button missing from this table would never be shown, because InDisplayOrder picks only from
// here.
constexpr TMsgDlgBtn DisplayOrder[] = {TMsgDlgBtn::mbYes,      TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbOK,
                                       TMsgDlgBtn::mbCancel,   TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                       TMsgDlgBtn::mbIgnore,   TMsgDlgBtn::mbAll,   TMsgDlgBtn::mbNoToAll,
                                       TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp};

bool Has(const TMsgDlgButtons& buttons, TMsgDlgBtn b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// Walks the table rather than the request, which sorts and drops duplicates in one pass:
// {mbCancel, mbYes, mbYes} becomes {mbYes, mbCancel}.
TMsgDlgButtons InDisplayOrder(const TMsgDlgButtons& buttons) {
    TMsgDlgButtons ordered;
    for (TMsgDlgBtn b : DisplayOrder)
        if (Has(buttons, b))
            ordered.push_back(b);
    return ordered;
}

// Measured for each dialog: the caption follows the interface language, which the options page
// switches while the program runs, and the dialog's font.
int CaptionWidth(TMsgDlgBtn button, const QFontMetrics& fm) {
    return fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, Translate(ButtonName(button))).width();
}

QStyle::StandardPixmap IconOf(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom:
        break;
    }
    // Reached for mtCustom, for which the form creates no icon.
    return QStyle::SP_CustomBase;
}

QString TitleOf(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return Translate("Warning");
    case TMsgDlgType::mtError:
        return Translate("Error");
    case TMsgDlgType::mtInformation:
        return Translate("Information");
    case TMsgDlgType::mtConfirmation:
        return Translate("Confirm");
    case TMsgDlgType::mtCustom:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

// The 800 stands in when there is no screen, so that the text still gets a wrap width.
int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 800;
}

} // namespace

QString ButtonName(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return QStringLiteral("Yes");
    case TMsgDlgBtn::mbNo:
        return QStringLiteral("No");
    case TMsgDlgBtn::mbOK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::mbCancel:
        return QStringLiteral("Cancel");
    case TMsgDlgBtn::mbAbort:
        return QStringLiteral("Abort");
    case TMsgDlgBtn::mbRetry:
        return QStringLiteral("Retry");
    case TMsgDlgBtn::mbIgnore:
        return QStringLiteral("Ignore");
    case TMsgDlgBtn::mbAll:
        return QStringLiteral("All");
    case TMsgDlgBtn::mbNoToAll:
        return QStringLiteral("NoToAll");
    case TMsgDlgBtn::mbYesToAll:
        return QStringLiteral("YesToAll");
    case TMsgDlgBtn::mbHelp:
        return QStringLiteral("Help");
    }
    // Reached only by a value outside the enumeration, since the switch covers every button.
    return QString();
}

int ButtonResult(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbAll:
        return mrAll;
    case TMsgDlgBtn::mbNoToAll:
        return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
        // Help has no result of its own; the form does not connect it to done.
        return mrNone;
    }
    return mrNone;
}

// Scales all distances from the font, horizontal ones in quarters of the average letter width and
// vertical ones in eighths of the height. With cx 6 and cy 13 the margins are 12 and 13, the
// spacings 15 and 16, and a button is at least 75 wide and 22 high.
TMessageLayout ComputeMessageLayout(const QFont& font, const QString& text, bool withIcon,
                                    const TMsgDlgButtons& requested, int screenWidth) {
    TMessageLayout l;
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    l.cx = fm.horizontalAdvance(letters) / 52;
    l.cy = fm.height();
    // Multiplying before dividing matters in integers: 10 * 7 / 4 is 17, while 10 * (7 / 4) would
    // be 10.
    l.HorzMargin = 8 * l.cx / 4;
    l.VertMargin = 8 * l.cy / 8;
    l.HorzSpacing = 10 * l.cx / 4;
    l.VertSpacing = 10 * l.cy / 8;
    l.ButtonHeight = 14 * l.cy / 8;
    l.ButtonSpacing = 4 * l.cx / 4;

    const TMsgDlgButtons buttons = InDisplayOrder(requested);
    l.ButtonWidth = 50 * l.cx / 4;
    // All buttons share one width, that of the widest caption plus 8 pixels, if this exceeds the
    // minimum.
    for (TMsgDlgBtn b : buttons)
        l.ButtonWidth = std::max(l.ButtonWidth, CaptionWidth(b, fm) + 8);

    // Text wraps at half the screen width; the zero height does not limit the box, which grows
    // with the lines.
    const QRect textBox =
        fm.boundingRect(QRect(0, 0, screenWidth / 2, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    int contentWidth = textBox.width();
    int contentHeight = textBox.height();
    if (withIcon) {
        contentWidth += 32 + l.HorzSpacing;
        // A single line of text is usually lower than the icon, so the icon then sets the height.
        contentHeight = std::max(contentHeight, 32);
    }
    const int count = int(buttons.size());
    // Without the max, an empty button list would give a negative width of one spacing.
    const int groupWidth = count * l.ButtonWidth + std::max(0, count - 1) * l.ButtonSpacing;

    // Continuing the example with an icon, text 200 wide and 13 high, and two buttons: the content
    // is 200 + 32 + 15 = 247, the button group 156, so the client area is 271 by 96.
    l.ClientWidth = std::max(contentWidth, groupWidth) + 2 * l.HorzMargin;
    l.ClientHeight = contentHeight + l.ButtonHeight + l.VertSpacing + 2 * l.VertMargin;
    if (withIcon)
        l.IconRect = QRect(l.HorzMargin, l.VertMargin, 32, 32);
    const int textLeft = withIcon ? l.HorzMargin + 32 + l.HorzSpacing : l.HorzMargin;
    l.TextRect = QRect(textLeft, l.VertMargin, textBox.width(), textBox.height());
    const int top = contentHeight + l.VertMargin + l.VertSpacing;
    // Centres the group under the content: in the example (271 - 156) / 2 = 57 for the first
    // button and 57 + 75 + 6 = 138 for the second.
    int left = (l.ClientWidth - groupWidth) / 2;
    for (int i = 0; i < count; ++i) {
        l.ButtonRects.emplace_back(left, top, l.ButtonWidth, l.ButtonHeight);
        left += l.ButtonWidth + l.ButtonSpacing;
    }
    return l;
}

// When none of the three is present it still returns mbOK, so a caller must look at found before
// using the answer.
TMsgDlgBtn TMessageForm::DefaultOf(const TMsgDlgButtons& buttons, bool* found) {
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry})
        if (Has(buttons, b)) {
            if (found)
                *found = true;
            return b;
        }
    if (found)
        *found = false;
    return TMsgDlgBtn::mbOK;
}

// Can name the same button as DefaultOf: {mbOK} gives OK for both, {mbYes, mbNo} gives Yes as
// default and No here.
TMsgDlgBtn TMessageForm::CancelOf(const TMsgDlgButtons& buttons, bool* found) {
    for (TMsgDlgBtn b : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK})
        if (Has(buttons, b)) {
            if (found)
                *found = true;
            return b;
        }
    if (found)
        *found = false;
    return TMsgDlgBtn::mbCancel;
}

TMessageForm::TMessageForm(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons,
                           int helpContext, QWidget* parent)
    : QDialog(parent), HelpContext_(helpContext) {
    setObjectName(QStringLiteral("MessageForm"));
    setWindowTitle(TitleOf(kind));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    // The widget and the layout must use the same font, or the measured boxes would not fit the
    // drawn text.
    const QFont font = QApplication::font("QMessageBox");
    setFont(font);

    const bool withIcon = kind != TMsgDlgType::mtCustom;
    Layout_ = ComputeMessageLayout(font, text, withIcon, buttons, ScreenWidth());

    if (withIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(style()->standardIcon(IconOf(kind), nullptr, this).pixmap(32, 32));
        icon->setGeometry(Layout_.IconRect);
    }
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText); // message texts may hold names and paths from data
    message->setWordWrap(true);
    message->setText(text);
    // Two spare pixels: if the label broke the text into one line more than measured, that line
    // would not fit the height.
    message->setGeometry(Layout_.TextRect.adjusted(0, 0, 2, 0));

    bool hasDefault = false, hasCancel = false;
    const TMsgDlgBtn def = DefaultOf(buttons, &hasDefault);
    const TMsgDlgBtn cancel = CancelOf(buttons, &hasCancel);
    int i = 0;
    for (TMsgDlgBtn b : InDisplayOrder(buttons)) {
        auto* button = new QPushButton(Translate(ButtonName(b)), this);
        button->setObjectName(ButtonName(b));
        button->setGeometry(Layout_.ButtonRects[i++]);
        // With autoDefault on, a focused button would take over as default; off, Enter goes to the
        // button chosen by DefaultOf.
        button->setAutoDefault(false);
        const int result = ButtonResult(b);
        if (b == TMsgDlgBtn::mbHelp) {
            // Help opens the dialog's help context and keeps the dialog open; there is no help
            // file behind contexts, so the button stays without effect.
        } else {
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        if (hasDefault && b == def) {
            button->setDefault(true);
            Default_ = button;
        }
        // Not an else branch, as one button may be both default and cancel.
        if (hasCancel && b == cancel) {
            Cancel_ = button;
            CancelResult_ = result;
        }
    }
    setFixedSize(Layout_.ClientWidth, Layout_.ClientHeight);
    if (Default_)
        Default_->setFocus();
}

// QDialog sends the title bar's close here, so that gives 2 even when no Cancel button is shown.
void TMessageForm::reject() {
    done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc presses the cancel button: with OK and Abort that is OK (1), not a plain close.
        if (Cancel_)
            done(CancelResult_);
        // Without a cancel button Esc is swallowed: {mbRetry, mbIgnore} stays open, where QDialog
        // would have called reject.
        return;
    }
    QDialog::keyPressEvent(event);
}

// A negative coordinate means centred on that axis. With x 100 and y -1, a 271 by 96 dialog on a
// 1920 by 1080 screen at the origin goes to (100, 539 - 48 = 491).
int ShowMessageDialogAt(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons, int x, int y,
                        int helpContext) {
    // Owned by the window the student is at: a modal window over the frame, else the frame.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    TMessageForm form(text, kind, buttons, helpContext, owner);
    form.setWindowModality(Qt::ApplicationModal);
    if (x >= 0 || y >= 0) {
        QPoint pos = form.pos();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            pos = area.center() - QPoint(form.width() / 2, form.height() / 2);
        }
        if (x >= 0)
            pos.setX(x);
        if (y >= 0)
            pos.setY(y);
        form.move(pos);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        form.move(screen->geometry().center() - QPoint(form.width() / 2, form.height() / 2));
    }
    return form.exec();
}

int ShowMessageDialog(const QString& text, TMsgDlgType kind, const TMsgDlgButtons& buttons, int helpContext) {
    // Two negative values select the fully centred branch.
    return ShowMessageDialogAt(text, kind, buttons, -1, -1, helpContext);
}

// The result is dropped, since OK, Esc and closing the window mean the same for a notice.
void ShowNotice(const QString& text) {
    ShowMessageDialog(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
}
