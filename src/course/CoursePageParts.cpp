/*
 * Builds the labels and skinned buttons of the course pages, so that they share one way of naming,
 * placing and loading faces.
 */
#include "CoursePageParts.h"

#include "ui/PageForm.h"
#include "ui/TyButton.h"
#include "ui/TyImage.h"

namespace coursepage {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QFont& font,
                  const QColor& colour, Qt::Alignment align) {
    return MakePageLabel(parent, name, QString(), geometry, align, font, colour);
}

TTyButton* MakeButton(TPageForm* parent, const QString& name, const QString& prefix, const QRect& geometry) {
    auto* b = new TTyButton(parent);
    b->setObjectName(name);
    b->SetFNameUp(prefix + QStringLiteral("_up.bmp"));
    b->SetFNameOver(prefix + QStringLiteral("_over.bmp"));
    b->SetFNameDown(prefix + QStringLiteral("_down.bmp"));
    // The faces come from the archive of the page itself, which as Qt parent also deletes the
    // button.
    b->SetArchive(parent->Archive());
    b->setGeometry(geometry);
    return b;
}

} // namespace coursepage
