// The owners' lists of fields, which the new-game reset, the state hash and
// the dump all walk: each place in the hash taken once, every hashed field
// felt by the hash, every field marked for a new game set back by it.
#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "fixture.h"

namespace zavok::testing {
namespace {

// Changes a field to some other value.
template <typename T>
void Nudge(T& v) {
    // Adding 1 to a true bool would leave it true, so it is flipped instead.
    if constexpr (std::is_same_v<T, bool>) {
        v = !v;
    } else if constexpr (std::is_enum_v<T>) {
        // Goes through int because a scoped enum has no arithmetic; the result need not be a named
        // value.
        v = static_cast<T>(static_cast<int>(v) + 1);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // The cast back may wrap, as 255 to 0 in a byte, which is still a different value.
        v = static_cast<T>(v + 1);
    } else if constexpr (std::is_same_v<T, ShotColour>) {
        v.g += 1;
    } else if constexpr (IsObjectList<T>::value) {
        using Entry = std::remove_pointer_t<decltype(v.First())>;
        (new Entry)->AddTo(v);
    } else {
        // Index 1 means that an array field needs at least two elements.
        v[1] += 1;  // the arrays of the scenery
    }
}

// Fields is called on the type, so no object is needed. Sorting makes a repeated or skipped place
// show up when the result is compared with Count.
template <typename Owner>
std::vector<int> HashPlaces() {
    std::vector<int> at;
    Owner::Fields([&](const char*, auto, unsigned, int place) {
        if (place != kUnhashed) at.push_back(HashPlace(place));
    });
    std::sort(at.begin(), at.end());
    return at;
}

// The numbers 0 to n - 1; for n = 0 an empty list, which is what a type without hashed fields must
// match.
std::vector<int> Count(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

using StateFields = GameTest;

TEST_F(StateFields, EveryPlaceInTheHashIsTakenOnce) {
    // The random generator's place is put in by hand, as no owner's list supplies it.
    std::vector<int> at{kRandomHashAt};
    g().VisitOwners([&](const char*, auto& owner) {
        const auto own = HashPlaces<std::decay_t<decltype(owner)>>();
        at.insert(at.end(), own.begin(), own.end());
    });
    std::sort(at.begin(), at.end());
    // The sorted places equal 0 to n - 1 only without gaps or repeats: 0, 1, 1, 3 fails against 0,
    // 1, 2, 3. A field dropped from the end would pass here; the count of 53 in the next test
    // catches that.
    EXPECT_EQ(at, Count(static_cast<int>(at.size())));
    // Each entry of a list has places of its own.
    EXPECT_EQ(HashPlaces<TEnemy>(), Count(10));
    EXPECT_EQ(HashPlaces<TEnemyBullet>(), Count(5));
    EXPECT_EQ(HashPlaces<TPlayerShot>(), Count(7));
    EXPECT_EQ(HashPlaces<TExplosion>(), Count(0));
    EXPECT_EQ(HashPlaces<TFruit>(), Count(4));
    EXPECT_EQ(HashPlaces<TItem>(), Count(5));
}

TEST_F(StateFields, TheHashFeelsEveryHashedField) {
    int checked = 0;
    g().VisitOwners([&](const char* name, auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        Owner::Fields([&](const char* key, auto member, unsigned, int at) {
            if (at == kUnhashed) return;
            // Taken afresh for each field, because earlier nudges are not undone and the state
            // drifts further with every step.
            const auto before = g().StateHash();
            Nudge(owner.*member);
            EXPECT_NE(g().StateHash(), before) << (name ? name : "") << " " << key;
            ++checked;
        });
    });
    EXPECT_EQ(checked, 53);  // every place but the random generator's, in the newest layout
}

// Works in two passes round ResetGame: the first disturbs every marked field, the second compares
// each with a freshly built owner.
TEST_F(StateFields, ANewGameSetsBackEveryFieldMarkedForIt) {
    int marked = 0;
    g().VisitOwners([&](const char*, auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        Owner::Fields([&](const char*, auto member, unsigned marks, int) {
            if (!(marks & kNewGame)) return;
            Nudge(owner.*member);
            ++marked;
        });
    });
    // Keeps the test from passing emptily if the marks were lost.
    EXPECT_GT(marked, 20);
    g().ResetGame();
    g().VisitOwners([&](const char* name, auto& owner) {
        using Owner = std::decay_t<decltype(owner)>;
        // The default member values are the reference, so a marked field must start a new game
        // with the value its type gives it.
        const Owner start;
        Owner::Fields([&](const char* key, auto member, unsigned marks, int) {
            if (!(marks & kNewGame)) return;
            using T = std::decay_t<decltype(owner.*member)>;
            if constexpr (IsObjectList<T>::value) {
                EXPECT_TRUE((owner.*member).Empty()) << key;
            } else if constexpr (std::is_same_v<T, ShotColour>) {
                // Only g is compared, the one part that Nudge changes.
                EXPECT_EQ((owner.*member).g, (start.*member).g) << key;
            } else {
                EXPECT_TRUE(owner.*member == start.*member) << (name ? name : "") << " " << key;
            }
        });
    });
}

// The values set first differ from what a reset would plausibly leave, so a field wrongly marked
// shows up.
TEST_F(StateFields, ANewGameLeavesTheKeptFieldsAndGivesTheBossItsEnergy) {
    g().dragon.tintG = 3;
    g().boss.x = 7;
    g().scenery.skyX[0] = 11;
    g().run.bestScore = 900;
    g().ResetGame();
    EXPECT_EQ(g().dragon.tintG, 3);
    EXPECT_EQ(g().boss.x, 7);
    EXPECT_EQ(g().scenery.skyX[0], 11);
    EXPECT_EQ(g().run.bestScore, 900);
    EXPECT_EQ(g().boss.energy, 10000);
    // These two start from the platform's clock instead of a fixed value. The comparison needs
    // that clock to stand still between the reset and this line.
    EXPECT_EQ(g().dragon.wingClock, static_cast<std::int32_t>(platform->Millis()));
    EXPECT_EQ(g().run.levelStartMs, static_cast<std::int32_t>(platform->Millis()));
}

}  // namespace
}  // namespace zavok::testing
