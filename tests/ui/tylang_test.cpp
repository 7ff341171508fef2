// Window translation: component and key lookup ignoring case, property kinds, the Separator rule,
// missing properties and files.
#include "UiTestUtil.h"
#include "common/Cp1250.h"
#include "support/FuzzReplay.h"
#include "ui/TyLang.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The children belong to Form through Qt's parent chain, so the raw pointers are valid only while
// the Window lives and must not be deleted. Each test builds its TTyLanguage after the Window, so
// the translator is destroyed first.
struct Window {
    QWidget Form;
    QGroupBox* Group;
    QRadioButton* RadioAll;
    QLabel* Label;
    QComboBox* Combo;
    QSpinBox* Spin;
    Window() {
        Form.setObjectName("SelectForm");
        Group = new QGroupBox("design group", &Form);
        Group->setObjectName("GroupAllow");
        RadioAll = new QRadioButton("design", Group); // owned one level down
        RadioAll->setObjectName("RadioAll");
        Label = new QLabel("label", &Form);
        Label->setObjectName("Label1");
        Combo = new QComboBox(&Form);
        Combo->setObjectName("ComboBox3");
        Spin = new QSpinBox(&Form);
        Spin->setObjectName("RxSpinEdit1");
        // The range matters to the number tests: QSpinBox stops at 99 by default, so 120 would not
        // arrive, while 5000 also lets a wrapped value show up.
        Spin->setRange(0, 5000);
    }
};

TEST(TyLang, ApplyTranslationFindsComponentsIgnoringCaseAndMapsCaption) {
    Window w;
    TTyLanguage lang(&w.Form);
    lang.ApplyTranslation("RadioAll.Caption", "All letters");
    EXPECT_EQ(w.RadioAll->text(), "All letters");
    // Spaces around the component and the property are dropped, as well as case.
    lang.ApplyTranslation("  radioall . caption ", "x");
    EXPECT_EQ(w.RadioAll->text(), "x");
    // Caption stands for a different Qt property per widget: text on a button or label, title on a
    // group box, windowTitle on the window.
    lang.ApplyTranslation("GroupAllow.Caption", "allowed");
    EXPECT_EQ(w.Group->title(), "allowed");
    lang.ApplyTranslation("Label1.Hint", "a hint");
    EXPECT_EQ(w.Label->toolTip(), "a hint");
    // The window's own name (exact) leads to the window itself.
    lang.ApplyTranslation("SelectForm.Caption", "Exercises");
    EXPECT_EQ(w.Form.windowTitle(), "Exercises");
}

TEST(TyLang, SkipsEmptyValuesUnknownComponentsAndMissingProperties) {
    Window w;
    TTyLanguage lang(&w.Form);
    lang.ApplyTranslation("RadioAll.Caption", "");
    EXPECT_EQ(w.RadioAll->text(), "design");
    // These calls have nothing to change and must simply return; the text check at the end shows
    // that none of them strayed onto RadioAll.
    lang.ApplyTranslation("NoSuchThing.Caption", "x");
    lang.ApplyTranslation("", "x");
    lang.ApplyTranslation("RadioAll.NoSuchProperty", "x");
    // QObject::setProperty adds a dynamic property when the name is not declared, so an invalid
    // value here proves that the name was checked before setting.
    EXPECT_FALSE(w.RadioAll->property("NoSuchProperty").isValid()); // never created
    EXPECT_EQ(w.RadioAll->text(), "design");
}

TEST(TyLang, IntegerAndStringListProperties) {
    Window w;
    TTyLanguage lang(&w.Form);
    lang.ApplyTranslation("RxSpinEdit1.Value", "120");
    EXPECT_EQ(w.Spin->value(), 120);
    lang.ApplyTranslation("RxSpinEdit1.Value", " 130 ");
    EXPECT_EQ(w.Spin->value(), 130);
    // No whole number of the property's range: that one property is skipped, never wrapped.
    for (const char* bad : {"12a", "1e3", "12.5", "-", "sto", "4294967496", "-9223372036854775809"}) {
        // The spin box still holds 130 from the step before. 4294967496 is 2^32 + 200, so cutting
        // it to 32 bits would give 200, which is inside the range and would pass unnoticed without
        // this check. The last value is one below the smallest 64-bit integer.
        EXPECT_NO_THROW(lang.ApplyTranslation("RxSpinEdit1.Value", bad)) << bad;
        EXPECT_EQ(w.Spin->value(), 130) << bad;
    }

    // Items are trimmed, and the trailing separator does not add an empty fourth one.
    lang.ApplyTranslation("ComboBox3.Items", "a, b ,c,");
    ASSERT_EQ(w.Combo->count(), 3);
    EXPECT_EQ(w.Combo->itemText(0), "a");
    EXPECT_EQ(w.Combo->itemText(1), "b");
    EXPECT_EQ(w.Combo->itemText(2), "c");

    lang.SetSeparator("  "); // blank separators fall back to ","
    EXPECT_EQ(lang.Separator(), ",");
    lang.SetSeparator(";");
    // With ";" set, the comma is ordinary text. The count of 2 also shows that a new list replaces
    // the three earlier items instead of adding to them.
    lang.ApplyTranslation("ComboBox3.Items", "x;y, z");
    ASSERT_EQ(w.Combo->count(), 2);
    EXPECT_EQ(w.Combo->itemText(1), "y, z");
}

TEST(TyLang, OnTranslateMayChangeTheValue) {
    Window w;
    TTyLanguage lang(&w.Form);
    QString seenOld, seenProperty;
    // The handler gets the new value by reference before it is applied, so what it leaves there is
    // what the label shows; old is the caption from before the call.
    lang.OnTranslate = [&](QObject*, QString& value, const QString& old, const QString& property) {
        seenOld = old;
        seenProperty = property;
        value = value.toUpper();
    };
    lang.ApplyTranslation("Label1.Caption", "new");
    EXPECT_EQ(w.Label->text(), "NEW");
    EXPECT_EQ(seenOld, "label");
    EXPECT_EQ(seenProperty, "Caption");
}

// Turns a UTF-8 literal into the cp1250 bytes that the language file members hold.
std::string Cp(const char* utf8) {
    return cp1250::Encode(QString::fromUtf8(utf8));
}

TEST(TyLang, TranslateFormReadsItsSectionFromTheArchive) {
    // One file covers four rules: a key in another section is ignored, section and key names match
    // in any case, the first of two equal keys wins, and spaces after "=" belong to the value.
    uitest::ArchiveFixture fx({{"translation.txt", Cp("[Other]\r\nradioall.caption=wrong\r\n"
                                                      "[selectform]\r\nRADIOALL.CAPTION=wszystkie litery\r\n"
                                                      "GroupAllow.Caption= dopuszczalny zestaw \r\n"
                                                      "RadioAll.Caption=second wins not\r\n")}});
    Window w;
    TTyLanguage lang(&w.Form);
    // The section name comes from the form's object name without being set.
    EXPECT_EQ(lang.Section, "SelectForm");
    lang.SetArchive(&fx.Open());
    // The empty entry must be passed over, and Label1.Caption has no key in the file.
    lang.Properties = {"RadioAll.Caption", "", "GroupAllow.Caption", "Label1.Caption"};
    int before = 0, after = 0;
    QObject::connect(&lang, &TTyLanguage::BeforeTranslation, [&] { ++before; });
    QObject::connect(&lang, &TTyLanguage::AfterTranslation, [&] {
        // Checked inside the handler, so it proves the order of the two signals and not just their
        // counts.
        EXPECT_EQ(before, 1);
        ++after;
    });
    // Loaded() alone starts the translation here, as AutoTranslate keeps its default.
    lang.Loaded();
    EXPECT_EQ(w.RadioAll->text(), QString::fromUtf8("wszystkie litery"));
    EXPECT_EQ(w.Group->title(), " dopuszczalny zestaw ");
    EXPECT_EQ(w.Label->text(), "label"); // no key: the built-in caption stays
    EXPECT_EQ(after, 1);
}

// A translator's slip in one number costs only that number: the window opens with every other
// value of its section in place.
TEST(TyLang, ANumberThatIsNoneLeavesTheRestOfTheWindowTranslated) {
    uitest::ArchiveFixture fx({{"translation.txt", Cp("[SelectForm]\r\nRxSpinEdit1.Value=dwieście\r\n"
                                                      "RadioAll.Caption=wszystkie litery\r\n"
                                                      "Label1.Caption=etykieta\r\n")}});
    Window w;
    // A value other than the spin box's initial 0, so a reset to 0 would be noticed.
    w.Spin->setValue(7);
    TTyLanguage lang(&w.Form);
    lang.SetArchive(&fx.Open());
    // The bad number stands between two good entries, so the label shows that the work goes on
    // after it.
    lang.Properties = {"RadioAll.Caption", "RxSpinEdit1.Value", "Label1.Caption"};
    EXPECT_NO_THROW(lang.Loaded());
    EXPECT_EQ(w.Spin->value(), 7);
    EXPECT_EQ(w.RadioAll->text(), QString::fromUtf8("wszystkie litery"));
    EXPECT_EQ(w.Label->text(), "etykieta");
}

TEST(TyLang, MissingLanguageFileOrArchiveLeavesDesignCaptions) {
    uitest::ArchiveFixture fx({uitest::Member{"other.txt", "x"}});
    Window w;
    TTyLanguage lang(&w.Form);
    lang.Properties = {"RadioAll.Caption"};
    lang.TranslateForm(); // no archive
    // Now the archive is there but has no translation.txt, which must be as harmless as having no
    // archive.
    lang.SetArchive(&fx.Open());
    lang.TranslateForm(); // no member
    EXPECT_EQ(w.RadioAll->text(), "design");
    lang.AutoTranslate = false;
    lang.Loaded();
    EXPECT_EQ(w.RadioAll->text(), "design");
}

} // namespace

TYPORIA_FUZZ_ENTRY(ReplayTranslation);

// The inputs kept from fuzzing "translation.txt" (the shipped file, blanks, repeated keys, a
// number that is none, a renamed control) keep the reader's rules.
TEST(TyLang, InputsKeptFromFuzzingKeepTheLanguageFileRules) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_TRANSLATION), ReplayTranslation);
}
