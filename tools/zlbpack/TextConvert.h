// UTF-8 text sources -> cp1250 bytes, failing with the line of the first character that has no
// cp1250 form (or of the first invalid UTF-8 sequence).
#pragma once

#include <stdexcept>
#include <string>

class TextConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `where` names the source in messages ("data/x.txt"); the message reads "<where>:<line>: ...".
// A leading byte order mark is dropped; line breaks are kept as they are.
std::string Utf8ToCp1250(const std::string& utf8, const std::string& where);
