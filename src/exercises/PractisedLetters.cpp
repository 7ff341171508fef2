// The choosers' letters from the student's latest profile.
#include "exercises/PractisedLetters.h"

#include "store/DataModule.h"

TPractisedLetters LoadPractisedLetters(TDM& dm, int student) {
    const int practice = dm.LatestProfilePractice(student);
    if (practice < 0)
        return {};
    std::vector<int> keys;
    for (const TKeyFigures& key : dm.WeakestKeys(student, practice))
        keys.push_back(key.Key);
    return PractisedLettersOf(keys);
}

TPractisedLetters LoadPractisedLetters(int student) {
    return LoadPractisedLetters(*DM, student);
}
