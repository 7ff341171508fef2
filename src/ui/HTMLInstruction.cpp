/*
 * Shows one HTML page in a modal window: the constructor hands a fixed look to the base class, and
 * ShowInstruction creates, titles, fills and runs the window in one call.
 */
#include "HTMLInstruction.h"

#include "common/translations.h"
#include "ui/HtmlView.h"
#include "ui/UiContext.h"

TMessageForm2::TMessageForm2(QWidget* parent)
    : THtmlDialog({QStringLiteral("MessageForm2"), QStringLiteral("instruction_bcg.bmp"), QSize(528, 318),
                   QRect(8, 8, 512, 259), QPoint(359, 276)},
                  parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    View()->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

void ShowInstruction(const QString& titleKey, const QString& pagePath) {
    {
        // The inner block destroys the form before the host repaints.
        TMessageForm2 form(DialogHost());
        form.setWindowTitle(Translate(titleKey));
        form.LoadPage(pagePath);
        form.exec();
    }
    if (QWidget* host = DialogHost())
        host->update();
}
