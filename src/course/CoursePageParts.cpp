#include "CoursePageParts.h"

#include "ui/TyButton.h"
#include "ui/TyImage.h"
#include "ui/UiContext.h"

namespace coursepage {

QFont PageFont(int pixelSize, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QRect& geometry, const QFont& font,
                  const QColor& colour, Qt::Alignment align) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText); // titles and names come from data files
    l->setGeometry(geometry);
    l->setAlignment(align);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

TTyButton* MakeButton(QWidget* parent, const QString& name, const QString& prefix, const QRect& geometry) {
    auto* b = new TTyButton(parent);
    b->setObjectName(name);
    b->SetFNameUp(prefix + QStringLiteral("_up.bmp"));
    b->SetFNameOver(prefix + QStringLiteral("_over.bmp"));
    b->SetFNameDown(prefix + QStringLiteral("_down.bmp"));
    b->SetArchive(InterfaceArchive());
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace coursepage
