// The comment request: fills the record of one finished exercise from its practice row and the
// student's row and asks the comment library (libquillet.so) for the comment's lines.
#pragma once

#include "common/CommentBuildRec.h"

#include <string>
#include <vector>

class TRecord;

// The record for a practice row, with `name` and `sex` pointing at the caller's strings (keep them
// alive while the record is used). Reals become integers rounded to the nearest, halves to even.
TCommBiuldRec CommentRecordOf(const TRecord& practice, const std::string& name, const std::string& sex);

// The library's comment on the exercise, its lines (cp1250) joined with CR LF.
std::string BuildComment(const TRecord& practice, const std::string& name, const std::string& sex);

// The comment lines for a record, one element per line, as the library wrote them (cp1250).
std::vector<std::string> BuildCommentLines(const TCommBiuldRec& rec);

// The message-table key of one of the library's lines ("COMMENT_SHORT", "COMMENT_ACC0" to
// "COMMENT_ACC8", "COMMENT_SPEED_A0" to "_A7" and "COMMENT_SPEED_B0" to "_B7" for the speed advice
// after a weak and after a good accuracy, "COMMENT_RHYTHM0" to "COMMENT_RHYTHM5"); empty for a line
// the library does not write. The lines are learnt from the library itself, so they cannot drift.
std::string CommentLineKey(const std::string& line);
// Every key CommentLineKey can give, in the order above.
std::vector<std::string> CommentLineKeys();

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4), as every real-to-integer
// conversion of the results window does.
int RoundHalfEven(double value);
