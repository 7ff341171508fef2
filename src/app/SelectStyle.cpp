/*
 * Dresses the widgets below one page in fonts, palettes and frames, and then does the matching
 * painting as their style. Apply walks the widget tree once, picks the look by widget type (labels
 * also by object name) and installs this style on lists, page views, group boxes, line edits and
 * push buttons. From then on Qt calls the overrides below for sizes, rectangles and drawing, and
 * whatever they do not handle goes on to QProxyStyle. Measuring and painting share the constants
 * and predicates at the top, so a padding changed in one override has to fit the others. The style
 * must outlive the widgets it is set on, because setStyle does not take ownership.
 */
#include "SelectStyle.h"

#include "ui/HousePalette.h"

#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTextBrowser>

namespace {

const QColor& kText = house::kInk;
const QColor& kHeader = house::kHeading;
const QColor& kLetters = house::kLetters;
// Also rims the group boxes, so a new value changes more than the lists.
const QColor& kListBorder = house::kRule;
const QColor& kViewBorder = house::kViewBorder;
const QColor& kGroupFill = house::kPanel;
const QColor& kFieldBorder = house::kFieldBorder;
// Serves as the selected row, the border of a focused field, the button border and the lower end
// of the button gradient.
const QColor& kBlue = house::kBlue;
const QColor& kLightBlue = house::kLightBlue;
const QColor& kHover = house::kHover;

// Space between the list's border and its rows; pixelMetric adds the border's 1 pixel to it.
constexpr int kListPadding = 4;
// Added around each row in sizeFromContents and taken off again in subElementRect; the two must
// agree or the text is cut or sits off centre.
constexpr int kItemPadX = 4, kItemPadY = 3;
constexpr int kGroupTitleTop = 10; // the frame starts this far down; the title sits across it
constexpr int kGroupTitleLeft = 10, kGroupTitlePad = 4;
constexpr int kGroupTitleInset = 2; // the text's own margin inside the title's box

bool IsList(const QWidget* w) {
    return qobject_cast<const QListWidget*>(w) != nullptr;
}
bool IsPageView(const QWidget* w) {
    return qobject_cast<const QTextBrowser*>(w) != nullptr;
}
// A line edit of its own, not the text field inside a spin box (which keeps the ordinary look).
bool IsField(const QWidget* w) {
    // The spin box's inner editor is recognised by its direct parent; a line edit without a parent
    // counts as a field, since qobject_cast of null gives null.
    return qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
}

// A rounded rectangle whose 1-pixel border lies on whole pixels.
void RoundedBox(QPainter* p, const QRect& r, qreal radius, const QColor& border, const QBrush& fill) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(border, 1));
    p->setBrush(fill);
    // A 1-pixel pen is centred on its path, so the path is moved in by half a pixel. For a box 100
    // wide it runs from 0.5 to 99.5 and the border fills the first and last pixel columns instead
    // of blurring over two.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p->restore();
}

// Starts from the widget's present font, so an empty family keeps the one it has.
void SetFont(QWidget* w, int pixelSize, bool bold, const QString& family = QString()) {
    QFont f = w->font();
    if (!family.isEmpty())
        f.setFamily(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    w->setFont(f);
}

// setColor without a colour group sets the role for active, inactive and disabled alike, so these
// roles look the same in all three states.
void SetColours(QWidget* w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours) {
    QPalette pal = w->palette();
    for (const auto& [role, colour] : colours)
        pal.setColor(role, colour);
    w->setPalette(pal);
}

} // namespace

TSelectStyle::TSelectStyle() = default;

// Reaches widgets at any depth, but only those that exist at the time of the call, and object
// names must be set by then for the label rules to match. Widgets that fit no branch, such as a
// spin box's inner editor, are left as they are.
void TSelectStyle::Apply(QWidget* page) {
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QString name = w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (name.startsWith(QLatin1String("Panel"))) {
                SetFont(label, 17, true);
                SetColours(label, {{QPalette::WindowText, kHeader}});
            } else if (name == QLatin1String("Keys1Label") || name == QLatin1String("Keys2Label")) {
                SetFont(label, 13, true, QStringLiteral("DejaVu Sans Mono"));
                SetColours(label, {{QPalette::WindowText, kLetters}});
            } else {
                SetFont(label, 13, false);
                SetColours(label, {{QPalette::WindowText, kText}});
            }
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            SetFont(list, 14, false);
            SetColours(list, {{QPalette::Base, Qt::white},
                              {QPalette::Text, kText},
                              {QPalette::Highlight, kBlue},
                              {QPalette::HighlightedText, Qt::white}});
            // StyledPanel leaves the frame to the style, which is what brings pixelMetric and the
            // PE_Frame drawing below into play.
            list->setFrameShape(QFrame::StyledPanel);
            list->viewport()->setAttribute(Qt::WA_Hover); // the row under the mouse is lit
            list->setStyle(this);
        } else if (auto* view = qobject_cast<QTextBrowser*>(w)) {
            view->setFrameShape(QFrame::StyledPanel);
            SetColours(view, {{QPalette::Base, Qt::white}});
            view->setStyle(this);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            SetFont(group, 13, true);
            SetColours(group, {{QPalette::WindowText, kHeader}});
            group->setStyle(this);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            SetFont(radio, 13, false);
            SetColours(radio, {{QPalette::WindowText, kText}});
        } else if (IsField(w)) {
            SetFont(w, 13, false);
            SetColours(w, {{QPalette::Base, Qt::white}, {QPalette::Text, kText}});
            w->setStyle(this);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // The spin box gets a font but not this style, so it keeps its ordinary frame and
            // arrows.
            SetFont(spin, 13, false);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // pixelSize() is -1 for a font set in points, and such a button gets 13 pixels; one
            // already set to 16 pixels stays at 16 and just turns bold.
            SetFont(button, button->font().pixelSize() > 0 ? button->font().pixelSize() : 13, true);
            SetColours(button, {{QPalette::ButtonText, Qt::white}});
            // Makes Qt repaint the button when the mouse enters or leaves; without it the hover
            // fill in drawControl could appear late or linger.
            button->setAttribute(Qt::WA_Hover);
            button->setStyle(this);
        }
    }
}

int TSelectStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_DefaultFrameWidth) {
        // 1 pixel of border plus 4 of padding keeps the rows 5 pixels from the edge, clear of the
        // rounded corners.
        if (IsList(widget))
            return 1 + kListPadding;
        if (IsPageView(widget))
            return 1;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TSelectStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
    case PE_Frame:
        if (IsList(widget)) {
            // The white fill matches the list's Base colour, so the padding ring and the rows'
            // area look like one surface.
            RoundedBox(painter, option->rect, 6, kListBorder, Qt::white);
            return;
        }
        if (IsPageView(widget)) {
            RoundedBox(painter, option->rect, 6, kViewBorder, Qt::white);
            return;
        }
        break;
    case PE_PanelLineEdit:
        if (IsField(widget)) {
            // The panel paints background and border in one go, which is why PE_FrameLineEdit
            // below draws nothing for the same fields.
            RoundedBox(painter, option->rect, 4, option->state & State_HasFocus ? kBlue : kFieldBorder,
                       option->palette.base());
            return;
        }
        break;
    case PE_FrameLineEdit:
        if (IsField(widget))
            return; // drawn with the panel
        break;
    case PE_FrameFocusRect:
        if (IsList(widget))
            return; // the selected row says enough
        break;
    case PE_PanelItemViewItem:
        if (IsList(widget)) {
            const bool selected = option->state & State_Selected;
            // Selection wins over hover, so a selected row stays blue under the mouse. A row in
            // neither state paints nothing and shows the list's background.
            if (selected || (option->state & State_MouseOver)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(selected ? kBlue : kHover);
                painter->drawRoundedRect(QRectF(option->rect), 3, 3);
                painter->restore();
            }
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TSelectStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // Replaces only the button's background; its text is drawn separately by the base style, in
    // the white ButtonText colour set by Apply.
    if (element == CE_PushButtonBevel && qobject_cast<const QPushButton*>(widget)) {
        QBrush fill;
        if (option->state & State_MouseOver) {
            fill = kLightBlue;
        } else {
            // Runs from the top to the bottom of the button's own rectangle, so the shading
            // stretches with its height.
            QLinearGradient g(option->rect.topLeft(), option->rect.bottomLeft());
            g.setColorAt(0, kLightBlue);
            g.setColorAt(1, kBlue);
            fill = g;
        }
        RoundedBox(painter, option->rect, 5, kBlue, fill);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TSelectStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    if (control == CC_GroupBox) {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            // Both rectangles come from subControlRect below, so the painting follows the same
            // geometry that is used for layout.
            const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
            const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
            // The frame stops short of the title, which stands on the page's own background.
            painter->save();
            QPainterPath outside;
            outside.addRect(option->rect);
            QPainterPath title;
            title.addRect(label);
            // The frame's top edge lies 10 pixels down, behind the title. Cutting the title's box
            // out of the clip keeps the border line and the fill from showing through the text;
            // restore() then lifts the clip before the title is drawn.
            painter->setClipPath(outside.subtracted(title));
            RoundedBox(painter, frame, 8, kListBorder, kGroupFill);
            painter->restore();
            painter->save();
            painter->setPen(box->palette.color(QPalette::WindowText));
            // The text starts 4 + 2 = 6 pixels into its box. For a title 80 pixels wide the box is
            // 80 + 8 + 4 = 92 wide, which leaves 92 - 6 - 4 = 82 for the text.
            painter->drawText(label.adjusted(kGroupTitlePad + kGroupTitleInset, 0, -kGroupTitlePad, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->text);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Sets the group box's layout as well as its drawing. For a box of 200 by 100 at the origin, the
// frame is 200 by 90 starting at y = 10, and the contents are 198 by 81 starting at (1, 18).
QRect TSelectStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
    if (control == CC_GroupBox) {
        if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            const QFontMetrics fm = widget ? widget->fontMetrics() : option->fontMetrics;
            const QRect all = option->rect;
            switch (sub) {
            case SC_GroupBoxFrame:
                return all.adjusted(0, kGroupTitleTop, 0, 0);
            case SC_GroupBoxLabel:
                return QRect(all.left() + kGroupTitleLeft, all.top(),
                             fm.horizontalAdvance(box->text) + 2 * kGroupTitlePad + 2 * kGroupTitleInset,
                             fm.height());
            case SC_GroupBoxContents:
                // Starts 8 pixels below the frame's top edge, so a title up to 18 pixels high does
                // not run into the contents; a larger title font needs more room here.
                return all.adjusted(1, kGroupTitleTop + 8, -1, -1);
            case SC_GroupBoxCheckBox:
                // The empty rectangle reserves no place for a check box in the title.
                return QRect();
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect TSelectStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (element == SE_LineEditContents && IsField(widget))
        return option->rect.adjusted(1 + 4, 1 + 2, -1 - 4, -1 - 2);
    if ((element == SE_ItemViewItemText || element == SE_ItemViewItemDecoration) && IsList(widget)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            // The option is const, so a copy with the smaller rectangle goes to the base style,
            // which then places text and icon inside the padding by its usual rules.
            QStyleOptionViewItem inner(*item);
            inner.rect = item->rect.adjusted(kItemPadX, kItemPadY, -kItemPadX, -kItemPadY);
            return QProxyStyle::subElementRect(element, &inner, widget);
        }
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize TSelectStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ItemViewItem && IsList(widget))
        return base + QSize(2 * kItemPadX, 2 * kItemPadY);
    return base;
}
