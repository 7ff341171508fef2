/*
 * Creates a TTyButton and sets its name, place, faces and archive, leaving the click handling to
 * the caller.
 */
#include "ui/SkinButton.h"

#include "ui/TyButton.h"

TTyButton* MakeSkinButton(QWidget* parent, const QString& name, const QString& prefix, const QRect& geometry,
                          TZLBArchive* archive, TButtonFaces faces) {
    auto* b = new TTyButton(parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    if (faces == TButtonFaces::WithDisabled) {
        b->SetFaceNames(prefix);
    } else {
        b->SetFNameUp(prefix + QStringLiteral("_up.bmp"));
        b->SetFNameDown(prefix + QStringLiteral("_down.bmp"));
        b->SetFNameOver(prefix + QStringLiteral("_over.bmp"));
    }
    // Comes after the names, so the archive is handed over when the button already knows its
    // faces.
    b->SetArchive(archive);
    return b;
}
