/*
 * Lists the levels in playing order; beating the last one's boss leads to the credits.
 */
#include "core/level_def.h"

namespace zavok {

std::vector<const LevelDef*> GameLevels() { return {&LevelOne()}; }

}  // namespace zavok
