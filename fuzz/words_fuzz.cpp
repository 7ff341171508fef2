// Fuzz target: any bytes as "words.txt". The first two bytes are the line width (0 to 79) and the
// word count (0 to 63) asked of the generator, the first two lines the allowed and the preferred
// letters, the other lines the dictionary. A generated text holds dictionary words made of allowed
// letters only; with a width every line holds whole words apart by single blanks and fits the
// width, at least `count` words follow a blank; with no width there is one word a line, at most
// count + 1 of them. No candidate: nothing; a sure candidate: some text. The count returned is the lines'
// count.
#include "common/TextUtils.h"
#include "exercises/dictionary.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int width = data[0] % 80;
    const int count = data[1] % 64;
    std::vector<std::string> dictionary =
        SplitLines(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    std::string allowed, preferred;
    if (!dictionary.empty()) {
        allowed = dictionary.front();
        dictionary.erase(dictionary.begin());
    }
    if (!dictionary.empty()) {
        preferred = dictionary.front();
        dictionary.erase(dictionary.begin());
    }
    const bool blankAllowed = allowed.empty() || allowed.find(' ') != std::string::npos;
    // A word the generator may take; one holding a preferred letter is sure to be taken (its score
    // is above the random jitter's nought).
    bool possible = false, sure = false;
    const std::set<std::string> words(dictionary.begin(), dictionary.end());
    for (const std::string& w : dictionary) {
        bool ok = !w.empty() && (width < 1 || int(w.size()) <= width);
        bool hit = false;
        for (unsigned char c : w) {
            ok = ok && (allowed.empty() || allowed.find(char(c)) != std::string::npos);
            hit = hit || preferred.empty() || preferred.find(char(c)) != std::string::npos;
        }
        possible = possible || ok;
        sure = sure || (ok && hit);
    }

    std::vector<std::string> lines{"kept"};
    TRandomSource random(7);
    const int result = GenerateWordsFrom(dictionary, lines, allowed, preferred, width, count, random);
    if (result != int(lines.size()) || lines.front() != "kept")
        std::abort();
    lines.erase(lines.begin());
    if (!possible && !lines.empty())
        std::abort();
    if (sure && (width < 1 || count >= 1) && lines.empty())
        std::abort();
    size_t afterBlank = 0;
    for (const std::string& line : lines) {
        if (line.empty())
            std::abort();
        for (unsigned char c : line)
            if (!allowed.empty() && c != ' ' && allowed.find(char(c)) == std::string::npos)
                std::abort(); // a letter the student has not learnt
        if (width < 1) {
            if (!words.count(line))
                std::abort();
            continue;
        }
        if (int(line.size()) > width)
            std::abort();
        if (!blankAllowed) {
            // Words apart by single blanks, each of the dictionary.
            size_t start = 0;
            while (true) {
                const size_t blank = line.find(' ', start);
                if (!words.count(line.substr(start, blank - start)))
                    std::abort();
                if (blank == std::string::npos)
                    break;
                ++afterBlank;
                start = blank + 1;
            }
        }
    }
    if (width < 1 && count >= 1 && lines.size() > size_t(count) + 1)
        std::abort();
    if (width >= 1 && !blankAllowed && !lines.empty()) {
        size_t single = 0;
        for (const std::string& line : lines)
            single += line.find(' ') == std::string::npos;
        if (afterBlank + single < size_t(count))
            std::abort();
    }
    return 0;
}
