// The comment builder: three English lines on accuracy, speed and rhythm of one exercise, or one
// line when the exercise was too short to judge. The texts are fixed and belong to the library.
#include "common/CommentBuildRec.h"

namespace {

// A count of 14 gets only the kTooShort line; 15 is judged.
constexpr int kMinCount = 15;
// Exactly 98 passes, because Build compares with "less than". AccuracyClass still puts 98 in class
// 5, so the pass mark is not a class border: 97 and 98 get the same accuracy line, but only 98
// passes.
constexpr double kPassAccuracy = 98;

const char* const kTooShort =
    "Sorry, but the text you typed was too short to make the evaluation of your progress possible. "
    "Choose one of the regular course lessons or a longer text (at least 200 characters long). See you "
    "later!";

// Indexed by the result of AccuracyClass, worst first, so the order and number of entries must
// follow its classes. Neighbouring literals join into one text: a lost comma would merge two
// entries, shift the later ones and leave a null pointer at the end.
const char* const kAccuracyLines[9] = {
    "Are you joking?",
    "Not this way! You should really try to type accurately above all. Speed is not so important at this "
    "point. Repeat the lesson and type slowly and rhythmically, and concentrate on accuracy.",
    "A lot of mistakes. Repeat the lesson and type slowly, rhythmically, and concentrating on accuracy.",
    "Too many mistakes. Repeat the lesson and try to type slowly, but more accurately.",
    "Quite a few mistakes. You should improve your accuracy before continuing with the next lesson.",
    "Quite good accuracy, but you could work on it a little more before you continue with the next lesson.",
    "Very good accuracy. You are ready to continue with the next lesson.",
    "Great accuracy. You don't have any problems with avoiding mistakes.",
    "Congratulations! You didn't make a single mistake! That's perfect!",
};

// Speed advice while accuracy is still the problem (accuracy classes 0 to 4).
const char* const kSpeedLinesInaccurate[8] = {
    "Your typing is extremely slow. Could you try to type a little faster? Watch out not to lose accuracy, "
    "though!",
    "Very low speed. It would be worthwhile speeding up a little, but accuracy is more important.",
    "Low speed, but don't worry about that. Accuracy is what you should concentrate on right now!",
    "Medium speed, but it is better to pay attention to accuracy at this point. There will be time to "
    "improve speed later.",
    "Good speed, but accuracy is more important. Right now you should concentrate on this more than on "
    "improving your speed.",
    "Very good speed, but you make too many mistakes. Slow down a little, but improve your accuracy.",
    "Excellent speed, but considering the number of mistakes this is  not a good result. Accuracy is more "
    "important, you must improve it before continuing!",
    "This software is not supposed to teach you how to pound pointlessly on the keyboard, although you "
    "manage to do it quite fast!",
};

// Speed advice once accuracy is good (accuracy classes 5 to 8).
const char* const kSpeedLinesAccurate[8] = {
    "Your typing is very slow. Could you try to type a little faster?",
    "Low speed. Try to type a little faster if you can",
    "Low speed. You could try to improve it, but not by giving up on accuracy!",
    "Medium speed. This is alright, accuracy is far more important.",
    "Good speed. Keep it this way",
    "Very good speed. Keep it this way and you may yet become a typing virtuoso.",
    "Great speed. You are on your way to mastery.",
    "Excellent speed! If you can type at this speed without errors and using the whole keyboard, you will "
    "really become a typing virtuoso!",
};

// Indexed by the result of RhythmClass, from 0 for the most uneven typing to 5 for the steadiest.
const char* const kRhythmLines[6] = {
    "Your typing rhythm is very poor. If you don't improve it, you will not be able to achieve high speed in "
    "the future. Repeat the last lesson, turn on the metronome and work on your rhythm. Speed is not so "
    "important right now.",
    "Your typing rhythm is poor. Remember that rhythm is the key to speed. You should work on it by using "
    "the "
    "metronome, even if it makes your typing slower for now. Just try to press the keys at equal intervals "
    "of time.",
    "You don't type very rhythmically. Remember that typing rhythm is the key to speed. It would be a good "
    "idea to turn on the metronome and improve your rhythm, even if it makes your typing slower.",
    "Your typing rhythm is quite good, but you could try to improve it a little. Try turning on the "
    "metronome during the lesson.",
    "Good typing rhythm! Try to keep it as good as it is now.",
    "You type very rhythmically. That's great! If you keep your rhythm, you will be able to type really "
    "fast.",
};

// Comparisons with a NaN are false, so a NaN figure falls to the lowest class.
int AccuracyClass(double a) {
    // Only a figure of exactly 100 earns the line about no mistakes; 99.9 falls to class 7. The
    // limits below are strict and run downwards, so a value on a limit gets the lower class: 99.5
    // gives 6.
    if (a == 100)
        return 8;
    if (a > 99.5)
        return 7;
    if (a > 98)
        return 6;
    if (a > 96)
        return 5;
    // Class 4 covers figures above 93 up to and including 96. It is the last class for which Build
    // takes the speed advice from kSpeedLinesInaccurate.
    if (a > 93)
        return 4;
    if (a > 90)
        return 3;
    if (a > 80)
        return 2;
    if (a > 70)
        return 1;
    return 0;
}

// Gives the index for both speed tables, so a change in the number of classes has to be made in
// both. The limits are strict: 200 gives class 3 and 201 gives class 4. A NaN ends in class 0.
int SpeedClass(double s) {
    if (s > 400)
        return 7;
    if (s > 340)
        return 6;
    if (s > 260)
        return 5;
    if (s > 200)
        return 4;
    if (s > 150)
        return 3;
    if (s > 100)
        return 2;
    if (s > 60)
        return 1;
    return 0;
}

// The first test averages the two measures; the others add half of the speed change to the
// relative deviation.
int RhythmClass(double relErr, double avidx) {
    // Has to come before the other tests, as it can accept what they would rank lower. With relErr
    // 0.3 and avidx 0 the average is 0.15, which gives class 5, while t would be 0.3 and give only
    // class 3.
    if ((relErr + avidx) / 2 < 0.2)
        return 5;
    // Lower is steadier. With relErr 0.2 and avidx 0.4 the average is 0.3, so the first test
    // fails; t is then 0.4 and the class is 3.
    const double t = relErr + avidx / 2;
    if (t < 0.3)
        return 4;
    if (t < 0.5)
        return 3;
    if (t < 0.7)
        return 2;
    if (t < 0.8)
        return 1;
    // Reached when t is 0.8 or more, and also when either measure is NaN, since all the
    // comparisons above are then false.
    return 0;
}

} // namespace

// Hands its texts back through the caller's Clear and Add, passing List to both. A judged exercise
// leads to three Add calls, in the order accuracy, speed, rhythm.
extern "C" void Build(const TCommLines* lines, const TCommBiuldRec* record, bool* passed) {
    // Set before any early return, so a missing record or a text too short to judge counts as
    // passed. The caller may pass null if the result is not wanted.
    if (passed)
        *passed = true;
    if (!lines || !lines->Clear || !lines->Add)
        return;
    // Clearing comes before the record test, so a null record leaves an empty list instead of the
    // lines of an earlier exercise.
    lines->Clear(lines->List);
    if (!record)
        return;
    if (record->count < kMinCount) {
        lines->Add(lines->List, kTooShort);
        return;
    }
    const int accuracy = AccuracyClass(record->accuracy);
    const int speed = SpeedClass(record->cpm);
    lines->Add(lines->List, kAccuracyLines[accuracy]);
    // The speed class is the same for both tables; accuracy only selects the wording. An accuracy
    // of 95 is class 4 and a cpm of 210 is speed class 4, so the line says that the speed is good
    // but accuracy matters more.
    lines->Add(lines->List, accuracy <= 4 ? kSpeedLinesInaccurate[speed] : kSpeedLinesAccurate[speed]);
    lines->Add(lines->List, kRhythmLines[RhythmClass(record->RelErr, record->avidx)]);
    // Speed and rhythm have no say in the result: a slow or uneven exercise with an accuracy of 98
    // still passes.
    if (passed && record->accuracy < kPassAccuracy)
        *passed = false;
}
