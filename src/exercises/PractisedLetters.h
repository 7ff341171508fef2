// The practised and suggested letters of a student, read from his latest per-key profile in the
// database: the choosers' storage side of the letter sets (dictionary.h).
#pragma once

#include "exercises/dictionary.h"

class IStatisticsStore;

// Both empty when the student has no statistics. Database errors propagate.
TPractisedLetters LoadPractisedLetters(IStatisticsStore& store, int student);
// On the program's data module.
TPractisedLetters LoadPractisedLetters(int student);
