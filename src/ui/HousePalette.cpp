/*
 * Turns style rules written with colour names into sheets that Qt can parse. The name table points
 * at the palette's colours, and each call substitutes them into a fresh string.
 */
#include "ui/HousePalette.h"

#include <utility>

namespace house {

namespace {

// Longer names first: "@inksoft" must not be read as "@ink" followed by "soft".
const std::pair<const char*, const QColor*> kNames[] = {
    {"@inksoft", &kInkSoft},
    {"@ink", &kInk},
    {"@heading", &kHeading},
    {"@accent", &kAccent},
    {"@lightblue", &kLightBlue},
    {"@blue", &kBlue},
    {"@rule", &kRule},
    {"@viewborder", &kViewBorder},
    {"@fieldborder", &kFieldBorder},
    {"@panel", &kPanel},
    {"@hover", &kHover},
    {"@badge", &kBadge},
    {"@disabledink", &kDisabledInk},
    {"@infoink", &kInfoInk},
    {"@infomark", &kInfoMark},
    {"@letters", &kLetters},
    {"@warnink", &kWarnInk},
    {"@warnfill", &kWarnFill},
    {"@warnborder", &kWarnBorder},
    {"@navy", &kNavy},
};

} // namespace

// Replaces one name after another in table order, so "color: @ink;" becomes "color: #1b2f4a;". A
// name missing from the table stays in the text as written. QColor::name() leaves out alpha, so a
// translucent colour would come out opaque.
QString Sheet(const char* rules) {
    QString sheet = QString::fromLatin1(rules);
    for (const auto& [name, colour] : kNames)
        sheet.replace(QLatin1String(name), colour->name());
    return sheet;
}

QString PageSheet() {
    return Sheet(R"(
QLabel { color: @ink; font-size: 13px; }
QGroupBox { color: @heading; font-weight: bold; font-size: 13px; border: 1px solid @rule;
            border-radius: 8px; margin-top: 10px; padding-top: 8px; background: @panel; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QRadioButton, QCheckBox { color: @ink; font-size: 13px; font-weight: normal; spacing: 6px; }
QRadioButton:disabled, QCheckBox:disabled { color: @disabledink; }
)");
}

} // namespace house
