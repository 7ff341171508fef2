/*
 * Runs a table of format strings and arguments through SafeFormat and compares each result with
 * its expected text. The whole table runs once under the C locale and once under Polish, so a
 * number form taken from the default locale would fail.
 */
#include "common/SafeFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* format;
    std::vector<FmtArg> args;
    const char* expected;
};

} // namespace

TEST(SafeFormat, Table) {
    // A mismatched placeholder still uses up its argument: in "%s then %d" with 7 and 8, %s stays
    // as written and %d takes 8, not 7. An integer given to %f prints as 3.00.
    const FormatCase cases[] = {
        {"Student %s has %d results", {"Ala", 12}, "Student Ala has 12 results"},
        {"%0.2d:%0.2d", {5, 123}, "05:123"},
        {"%.2f cpm", {123.456}, "123.46 cpm"},
        {"%.2f|%n|%.0f", {1087.9, 1234567.5, 1234.5}, "1087.90|1234567.50|1235"}, // no groups
        {"%f", {3}, "3.00"},
        {"100%% done", {}, "100% done"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%1:s %0:s", {"world", "hello"}, "hello world"},
        {"%S", {"upper type letter"}, "upper type letter"},
        {"%x", {255}, "FF"},
        {"%d", {-7}, "-7"},
        // missing arguments: left as written, the rest still formatted
        {"%s and %s", {"one"}, "one and %s"},
        {"%d%%", {}, "%d%"},
        // mismatched kinds: left as written
        {"%d apples", {"many"}, "%d apples"},
        {"%s then %d", {7, 8}, "%s then 8"},
        {"%.2f", {"x"}, "%.2f"},
        // not a placeholder at all
        {"50% off", {1}, "50% off"},
        {"trailing %", {}, "trailing %"},
        {"%*d", {5, 6}, "%*d"},
        {"%99999999999d", {1}, "%99999999999d"},
    };
    // The program's number form whatever the default locale is.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        QLocale::setDefault(locale);
        for (const FormatCase& c : cases)
            EXPECT_EQ(SafeFormat(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
                << c.format << " " << locale.name().toStdString();
    }
    // The default locale belongs to the whole process, so the Polish one must not stay set for
    // later tests.
    QLocale::setDefault(QLocale::system());
}
