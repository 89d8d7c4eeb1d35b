/*
 * Starts a game or a level: fields whose marks include the requested one are copied from a
 * default-built owner, the others carry over, and the level and clock values are set last.
 */
#include "core/world.h"

#include <type_traits>

namespace zavok {

namespace {

template <typename T>
void Renew(T& field, const T& start) {
    field = start;
}
// Overload resolution prefers this more specialised form for lists, which are emptied in place.
template <typename T>
void Renew(ObjectList<T>& list, const ObjectList<T>&) {
    list.Clear();
}

}  // namespace

void World::Start(const LevelDef& def, std::uint32_t ms, unsigned mark) {
    VisitOwners([mark](const char*, auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        const Owner start;
        Owner::Fields([&](const char*, auto member, unsigned marks, int) {
            if (marks & mark) Renew(owner.*member, start.*member);
        });
    });
    level = &def;
    boss.energy = def.bossEnergy;
    dragon.wingClock = static_cast<std::int32_t>(ms);
    run.levelStartMs = static_cast<std::int32_t>(ms);
}

}  // namespace zavok
