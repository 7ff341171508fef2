/*
 * Runs the instruction page as a modal window and returns once it is closed. The form only sets
 * its layout and font; loading and closing come from the base dialog.
 */
#include "HTMLInstruction.h"

#include "common/translations.h"
#include "ui/HtmlView.h"
#include "ui/PageContext.h"

TMessageForm2::TMessageForm2(TZLBArchive* archive, QWidget* parent)
    : THtmlDialog({QStringLiteral("MessageForm2"), QStringLiteral("instruction_bcg.bmp"), QSize(528, 318),
                   QRect(8, 8, 512, 259), QPoint(359, 276)},
                  archive, parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    View()->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
}

void ShowInstruction(const TPageContext& context, const QString& titleKey, const QString& pagePath) {
    {
        TMessageForm2 form(context.Archive, context.DialogHost);
        form.setWindowTitle(Translate(titleKey));
        form.LoadPage(pagePath);
        form.exec();
    }
    // The block above has already destroyed the form when this repaint is requested.
    if (QWidget* host = context.DialogHost)
        host->update();
}
