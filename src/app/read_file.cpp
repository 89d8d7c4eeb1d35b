#include "app/read_file.h"

#include <cstdio>

namespace zavok {

bool ReadWholeFile(const std::string& name, std::string& out, std::string& why) {
    const bool stdIn = name == "-";
    std::FILE* f = stdIn ? stdin : std::fopen(name.c_str(), "rb");
    why = "cannot read";
    if (!f) return false;
    out.clear();
    char buf[1 << 15];
    std::size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
        if (out.size() > kMaxReadBytes) {
            why = "refusing more than " + std::to_string(kMaxReadBytes >> 20) + " MB of";
            ok = false;
        }
    }
    ok = ok && !std::ferror(f);
    if (!stdIn) std::fclose(f);
    return ok;
}

}  // namespace zavok
