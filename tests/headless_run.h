// Runs a shell command (zavok-headless, mostly) and takes its standard output
// line by line, with its exit status.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zavok::testing {

struct CommandLines {
    int status = -1;  // the exit status; -1 when it did not exit
    std::vector<std::string> lines;
};

inline CommandLines RunForLines(const std::string& command) {
    CommandLines r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::string line;
    char buf[1 << 16];
    while (std::fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            r.lines.push_back(line);
            line.clear();
        }
    }
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace zavok::testing
