// The practised and suggested letters of a student, read from his latest per-key profile in the
// database: the choosers' storage side of the letter sets (dictionary.h).
#pragma once

#include "exercises/dictionary.h"

class TDM;

// Both empty when the student has no statistics. Database errors propagate.
TPractisedLetters LoadPractisedLetters(TDM& dm, int student);
// On the program's data module.
TPractisedLetters LoadPractisedLetters(int student);
