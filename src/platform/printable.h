// Text from outside the game (a file name given on the command line, a
// folder named by an environment variable, a system's error) made safe to
// show in a terminal: control characters could otherwise move the cursor,
// retitle the window or clear the screen.
#pragma once
#include <string>
#include <string_view>

namespace zavok {

// `text` with every control character (C0, DEL and C1), every byte that is
// not part of a well-formed UTF-8 character and every backslash written as
// an escape: "\n", "\t", "\r", "\\" or "\xHH". Other characters, accented
// letters included, stay as they are.
std::string Printable(std::string_view text);

}  // namespace zavok
