// The choosers' letters from the student's latest profile.
#include "exercises/PractisedLetters.h"

#include "store/DataModule.h"

// The store's weakest-first order must survive the copy, because PractisedLettersOf takes its
// first four usable letters as the suggested ones. A negative practice number means there is no
// profile.
TPractisedLetters LoadPractisedLetters(IStatisticsStore& store, int student) {
    const int practice = store.LatestProfilePractice(student);
    if (practice < 0)
        return {};
    std::vector<int> keys;
    for (const TKeyFigures& key : store.WeakestKeys(student, practice))
        keys.push_back(key.Key);
    return PractisedLettersOf(keys);
}

TPractisedLetters LoadPractisedLetters(int student) {
    return LoadPractisedLetters(*DM, student);
}
