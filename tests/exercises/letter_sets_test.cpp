// Letter sets: the display form, the sets a chooser builds and the letter exercise's filled sets.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "exercises/dictionary.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// The blank follows the last character too, so "asd" gives six characters, while an empty set
// gives an empty string. A carriage return and a blank can't be seen on screen, so they appear as
// "En" and "Sp": the four characters of "a\r b" become "a En Sp b ".
TEST(FormatLetterSet, EveryCharacterFollowedByABlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"asd", "a s d "}, {"", ""}, {"a\r b", "a En Sp b "}, {"\xB9\xE6", "\xB9 \xE6 "}, // "ąć" stays cp1250
    };
    for (const auto& [set, shown] : cases)
        EXPECT_EQ(FormatLetterSet(set), shown);
}

// A field counts only when its choice uses it: "zz" beside EveryLetter is ignored, and the allowed
// set stays empty. Blanks are dropped from the others typed beside the home row ("e x" gives
// "exasdfjkl;") and from the suggested letters, but a preferred set typed under Other is kept as
// it stands, blanks included.
TEST(BuildLetterSets, ChoicesGiveTheAllowedAndPreferredSets) {
    struct Case {
        TAllowedChoice allowed;
        std::string allowedField;
        TPreferredChoice preferred;
        std::string preferredField;
        std::string wantAllowed, wantPreferred;
    };
    const std::string practised = "fjdk\xB3";
    // The blank inside shows that it is removed: the Suggested case expects "fjd".
    const std::string suggested = "fj d";
    const Case cases[] = {
        {TAllowedChoice::EveryLetter, "zz", TPreferredChoice::AllAllowed, "", "", ""},
        {TAllowedChoice::Practised, "", TPreferredChoice::AllAllowed, "", practised, practised},
        {TAllowedChoice::HomeRowAndOthers, "e x", TPreferredChoice::AllAllowed, "", "exasdfjkl;",
         "exasdfjkl;"},
        {TAllowedChoice::HomeRowAndOthers, "q w", TPreferredChoice::Other, "a b", "qwasdfjkl;", "a b"},
        {TAllowedChoice::HomeRowAndOthers, "", TPreferredChoice::Suggested, "", "asdfjkl;", "fjd"},
        {TAllowedChoice::EveryLetter, "", TPreferredChoice::Other, "", "", ""},
        {TAllowedChoice::Practised, "", TPreferredChoice::Other, " \xB9 ", practised, " \xB9 "},
    };
    for (const Case& c : cases) {
        TLetterSetSettings s;
        s.Allowed = c.allowed;
        s.AllowedField = c.allowedField;
        s.Preferred = c.preferred;
        s.PreferredField = c.preferredField;
        s.PractisedLetters = practised;
        s.SuggestedLetters = suggested;
        const TLetterSets sets = BuildLetterSets(s);
        EXPECT_EQ(sets.Allowed, c.wantAllowed);
        EXPECT_EQ(sets.Preferred, c.wantPreferred);
    }
}

// The value is rounded to the nearest whole number and kept within 30 to 1000, so 99.4 gives 99
// and 99.5 gives 100. Converting 1e300, an infinity or a NaN to int is undefined in C++, so the
// limits must apply while the value is still a double; a NaN ends at the lower one.
TEST(BuildLetterSets, NumberIsRoundedAndClamped) {
    const std::pair<double, int> cases[] = {
        {100, 100},
        {5, 30},
        {5000, 1000},
        {29.6, 30},
        {99.4, 99},
        {99.5, 100},
        {1000.4, 1000},
        {-7, 30},
        {1e300, 1000},
        {std::numeric_limits<double>::infinity(), 1000},
        {-std::numeric_limits<double>::infinity(), 30},
        {std::nan(""), 30},
    };
    for (const auto& [spin, number] : cases) {
        TLetterSetSettings s;
        s.Number = spin;
        EXPECT_EQ(BuildLetterSets(s).Number, number) << spin;
    }
}

// The allowed set is settled first, since an empty preferred set then copies it: with "xy" allowed
// the layout "ab" plays no part. A given preferred set stays even when its letters are not
// allowed, as "k" beside "ab".
TEST(FillLetterExerciseSets, EmptySetsComeFromTheLayout) {
    struct Case {
        std::string allowed, preferred, layout, wantAllowed, wantPreferred;
    };
    const Case cases[] = {
        {"", "",
         "a s\xB6\t"
         "d\xB9",
         "asd\xB9", "asd\xB9"}, // blank, end-of-line marker and Tab left out
        {"", "k", "ab", "ab", "k"},
        {"xy", "", "ab", "xy", "xy"},
        {"q", "", "", "q", "q"}, // one allowed letter: the preferred set is never left empty
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // The call changes both strings in place, so each case works on copies.
        std::string allowed = c.allowed, preferred = c.preferred;
        FillLetterExerciseSets(allowed, preferred, c.layout);
        EXPECT_EQ(allowed, c.wantAllowed);
        EXPECT_EQ(preferred, c.wantPreferred);
    }
}

TEST(ChooserLetters, EmptyLettersBecomeTheHomeRow) {
    EXPECT_EQ(ChooserLetters({}).Practised, "asdfjkl;");
    EXPECT_EQ(ChooserLetters({}).Suggested, "asdfjkl;");
    // The two sets differ in length, so swapped fields would fail here.
    const TPractisedLetters kept = ChooserLetters({"abcdef", "abcd"});
    EXPECT_EQ(kept.Practised, "abcdef");
    EXPECT_EQ(kept.Suggested, "abcd");
}
