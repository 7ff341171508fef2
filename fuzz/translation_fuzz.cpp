// Fuzz target: any bytes as "translation.txt". Sections and keys are named ignoring case and
// blanks around them; a key counts only inside a section and before its line's first "="; its value
// is the rest of the raw line, blanks kept; the first line of a key wins. The values of the
// section "Form1" are then set on a window with a label, a combo box and a spin box: nothing fails,
// a number that is no whole number of the int range leaves the spin box as it was, and a set
// caption is the value itself.
#include "common/Cp1250.h"
#include "common/TextUtils.h"
#include "ui/TyLang.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A window made afresh for each input: a value may rename a control, give the window a style
// sheet or a long rich text, and a kept window would carry that (and its cost) into every input
// after it.
struct TWindow {
    QWidget Form;
    QLabel* Label;
    QComboBox* Combo;
    QSpinBox* Spin;
    TTyLanguage* Language;
    TWindow() {
        Form.setObjectName(QStringLiteral("Form1"));
        Label = new QLabel(&Form);
        Label->setObjectName(QStringLiteral("Label1"));
        Combo = new QComboBox(&Form);
        Combo->setObjectName(QStringLiteral("Combo1"));
        Spin = new QSpinBox(&Form);
        Spin->setObjectName(QStringLiteral("Spin1"));
        Language = new TTyLanguage(&Form);
    }
};

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "translation_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) { // a test that replays the inputs has its own
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    QStringList lines;
    for (const std::string& line : SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)))
        lines << cp1250::Decode(line);
    const TTyLanguage::TIni ini = TTyLanguage::ParseIni(lines);

    // The rules, line by line.
    TTyLanguage::TIni expected;
    std::map<QString, QString>* section = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line[0] == QLatin1Char(';'))
            continue;
        if (line.size() >= 2 && line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
            section = &expected[line.mid(1, line.size() - 2).trimmed().toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!section || eq < 1)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!section->count(key))
            (*section)[key] = raw.mid(raw.indexOf(QLatin1Char('=')) + 1);
    }
    if (ini != expected)
        std::abort();
    for (const auto& [name, keys] : ini) {
        if (name != name.trimmed().toLower())
            std::abort();
        for (const auto& entry : keys)
            if (entry.first != entry.first.trimmed().toLower() || entry.first.contains(QLatin1Char('=')))
                std::abort();
    }

    const auto form = ini.find(QStringLiteral("form1"));
    if (form == ini.end())
        return 0;
    TWindow window;
    for (const auto& [path, value] : form->second) {
        const QString before = window.Label->text();
        const int spinBefore = window.Spin->value();
        try {
            window.Language->ApplyTranslation(path, value);
        } catch (...) {
            std::abort(); // one bad value must not cost the window
        }
        bool whole = false;
        const qlonglong number = value.trimmed().toLongLong(&whole, 10);
        whole = whole && number >= INT_MIN && number <= INT_MAX;
        if (path == QLatin1String("spin1.value") && window.Spin->objectName() == QLatin1String("Spin1") &&
            !whole && window.Spin->value() != spinBefore)
            std::abort();
        if (path == QLatin1String("label1.caption") &&
            window.Label->objectName() == QLatin1String("Label1") &&
            window.Label->text() != (value.isEmpty() ? before : value))
            std::abort();
    }
    return 0;
}
