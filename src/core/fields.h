// Every owner of the game's state lists its fields once, in one static
// `Fields(v)`: each with its key in the headless dump, what a new game and
// the start of the next level do to it, and its place in the state hash.
// The resets, the state hash and the dump all walk these lists, so a field
// added to an owner cannot be left out of any of them by mistake.
//
// The list is in the dump's order. The state hash is older than the owners
// and walks the fields in its own order (a replay records hashes), which is
// why each field carries its place in it.
#pragma once

namespace zavok {

enum FieldMark : unsigned {
    kKeep = 0,               // a new game leaves it as it is
    kNewGame = 1u << 0,      // a new game gives it the owner's starting value
    kUndumped = 1u << 1,     // not in the dump
    kDumpHead = 1u << 2,     // dumped among the frame's first keys, not in its owner's object
    kNewLevel = 1u << 3,     // the start of the next level gives it the owner's starting value
};

// The field's place in the state hash; a field with none does not decide
// play, or is timed by the millisecond clock, which a replay may read
// differently from the game it recorded.
constexpr int kUnhashed = -1;

// The random generator's place in the hash, between the scenery and the lists.
constexpr int kRandomHashAt = 47;

// The place of a field that entered the hash with a later layout: layouts
// before `layout` leave it out, so that replays recorded under them keep
// their hashes.
constexpr int kLayoutStride = 1000;
constexpr int HashedFrom(int layout, int place) { return layout * kLayoutStride + place; }
constexpr int HashPlace(int at) { return at % kLayoutStride; }
constexpr bool HashedIn(int at, int layout) { return at != kUnhashed && at / kLayoutStride <= layout; }

}  // namespace zavok
