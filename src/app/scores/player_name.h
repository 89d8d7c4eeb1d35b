// The name a run is entered under: 1 to 16 printable characters of UTF-8,
// none of them a control character, a bidirectional control or another
// invisible formatting character, and no space at either end, so that a name
// shows as what it is wherever the table is shown.
#pragma once
#include <string>
#include <string_view>

namespace zavok::scores {

constexpr std::size_t kNameMaxCharacters = 16;

// Empty when `name` will do, else why not.
std::string NameProblem(std::string_view name);

}  // namespace zavok::scores
