// Matching a file name against the wildcard part of a folder mask from data.
#include "common/FileMask.h"

// A plain matcher rather than a regular expression: the chooser lists four folders, and building
// a regular expression for each would load the whole regular-expression engine into a program
// that has no other use for it.
bool MatchesFileMask(const QString& name, const QString& mask) {
    // The length of the character at i: a surrogate pair is one character.
    const auto width = [](const QString& s, qsizetype i) -> qsizetype {
        return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate() ? 2 : 1;
    };
    // Greedy with one point of return: after a "*" a mismatch retries one character further on.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        const qsizetype nw = width(name, n);
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
            continue;
        }
        if (m < mask.size()) {
            const qsizetype mw = width(mask, m);
            if (mask[m] == QLatin1Char('?') || QStringView(mask).mid(m, mw).compare(
                                                   QStringView(name).mid(n, nw), Qt::CaseInsensitive) == 0) {
                m += mw;
                n += nw;
                continue;
            }
        }
        if (starMask < 0)
            return false;
        m = starMask + 1;
        starName += width(name, starName);
        n = starName;
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}
