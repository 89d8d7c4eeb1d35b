// Small helpers for reading the sound sources: whitespace-separated words,
// a '#' at the start of a word starts a comment, blank lines are skipped.
#pragma once
#include <string>
#include <vector>

namespace sound {

struct Line {
    int number = 0;                  // 1-based line number in the file, for messages
    std::vector<std::string> words;  // never empty
};

// Reads a text file into its non-empty lines; returns false if it cannot be read.
bool ReadLines(const std::string& path, std::vector<Line>& out);

// Parses a number, or prints "file:line: message" and exits with status 1.
double ToNumber(const std::string& file, const Line& line, const std::string& word);

// Prints "file:line: message" to stderr and exits with status 1.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& message);

}  // namespace sound
