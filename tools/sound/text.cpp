/*
 * Splits a text file into numbered lines of words and turns words into numbers, ending the program
 * with a file and line message on bad input. Skipped lines still count, so the number a Line
 * carries to ToNumber and Fail matches the source.
 */
#include "text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sound {

// Appends to out without clearing it.
bool ReadLines(const std::string& path, std::vector<Line>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A comment starts at a '#' that begins a word ("F#4" is a note).
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
                text.erase(i);
                break;
            }
        std::istringstream words(text);
        Line line;
        line.number = number;
        for (std::string w; words >> w;) line.words.push_back(w);
        if (!line.words.empty()) out.push_back(std::move(line));
    }
    return true;
}

void Fail(const std::string& file, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
    std::exit(1);
}

double ToNumber(const std::string& file, const Line& line, const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word has to be used up: "12x" stops at the x and is refused.
    if (word.empty() || *end != '\0') Fail(file, line.number, "not a number: " + word);
    return v;
}

}  // namespace sound
