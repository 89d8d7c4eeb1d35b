// The rules of play and the layouts of the state hash, as a replay's header
// names them. A replay recorded under other rules would play another game;
// one recorded under an older hash layout still checks, its hashes taken the
// way that layout takes them.
#pragma once

namespace zavok {

// Raised whenever play changes by as much as one frame (the levels, the
// kinds, the binding table...).
constexpr int kRulesOfPlay = 1;

// The layouts of the state hash: 1 hashes the fields marked with a plain
// place; each later one adds the fields marked HashedFrom(layout, place).
constexpr int kHashLayout = 2;  // the newest, written into new replays

}  // namespace zavok
