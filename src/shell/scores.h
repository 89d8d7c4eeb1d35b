// The best score and where it is kept.
//
// The file "Scores.dat" holds one signed 32-bit little-endian integer; a
// short file lacks its high-order bytes (an empty one is 0) and bytes past
// the fourth are ignored. The game reaches it through a store: the file in a
// folder, or, for a replay, a copy in memory that is never written to disk,
// so that checking a replay neither depends on nor touches the player's own.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zavok {

std::int32_t ParseBestScore(std::span<const std::uint8_t> bytes);

// What a look at the stored best score found.
struct ScoreReading {
    enum Kind : std::uint8_t {
        Found,       // a score (a file of 0 to 4 or more bytes)
        Missing,     // nothing there yet: counts as 0, and a record creates it
        Unreadable,  // there, but not to be read: left alone
    };
    Kind kind = Missing;
    std::int32_t value = 0;  // the score when found, else 0
    std::string why;         // unreadable: the reason, for a message
};

// What offering a new score came to.
struct ScoreSaving {
    bool failed = false;  // a record that should have been saved was not
    bool written = false;
    std::string why;      // failed: the reason, for a message
};

class BestScoreStore {
public:
    virtual ~BestScoreStore() = default;
    virtual ScoreReading Read() = 0;
    // Keeps `score` if it is greater than the best score stored at this
    // moment (which may have changed since it was last read).
    virtual ScoreSaving Offer(std::int32_t score) = 0;
    // Names the store in messages.
    virtual std::string Name() const = 0;

    // Settles `score` at GAME OVER (SettleNow; what went wrong goes to
    // standard error in one line) and gives the best score to show. A store
    // may instead save a record off the frame and give at once the best
    // score that the save comes to when it goes as it should.
    virtual std::int32_t Settle(std::int32_t score);
    // After Settle: the best score that the settling came to in the end,
    // once, when it differs from what Settle gave. None while it is still
    // under way, and from a store that settles at once.
    virtual std::optional<std::int32_t> Settled() { return std::nullopt; }
};

// What settling a score came to.
struct Settlement {
    std::int32_t best = 0;  // the best score to show
    std::string message;    // what went wrong, for one line to the player; empty when nothing did
};

// The whole settling at GAME OVER: reads the best score (one that cannot be
// read shows 0 and is left as it is), offers `score` when it is strictly
// greater, and reads the best score back: after a record it is the new
// score, or a higher one that another game saved meanwhile.
Settlement SettleNow(BestScoreStore& store, std::int32_t score);
// Its first look, which never waits: the best score stored now, or 0 with
// the message when it cannot be read (`readable` false; nothing more is done).
Settlement FirstLook(BestScoreStore& store, bool& readable);
// Its second half, once `score` was found greater than `old`: the offer and
// the reading back.
Settlement SaveRecord(BestScoreStore& store, std::int32_t score, std::int32_t old);

// "Scores.dat" in a folder (the working directory unless told otherwise).
//
// Read opens without following it into anything but a regular file, never
// blocks, and takes at most four bytes. Offer takes an advisory lock on
// "Scores.dat.lock" beside it, reads the file again under the lock, and only
// for a higher score writes a fresh file under a unique name that cannot be
// a link and renames it over the old one, then syncs the folder. A file that
// exists but cannot be read, or may not be written, is never replaced. In a
// folder with the set-group-ID bit the record and the lock are made
// writable by the folder's group.
class ScoreFile : public BestScoreStore {
public:
    explicit ScoreFile(std::string folder = ".");
    ScoreReading Read() override;
    ScoreSaving Offer(std::int32_t score) override;
    std::string Name() const override;

    static constexpr const char* kFileName = "Scores.dat";
    static constexpr const char* kLockName = "Scores.dat.lock";
    // How long Offer waits for the lock while its holder shows no progress,
    // and at most, however the games ahead of it get on.
    static constexpr int kLockStallMs = 5000;
    static constexpr int kLockCapMs = 60000;

private:
    std::string folder_;
};

// The best score in memory: starts with a value, takes records, never
// touches a file. Replays are played against it.
class ScoreMemory : public BestScoreStore {
public:
    explicit ScoreMemory(std::int32_t best) : best_(best) {}
    ScoreReading Read() override { return {ScoreReading::Found, best_, {}}; }
    ScoreSaving Offer(std::int32_t score) override;
    std::string Name() const override { return "the replay's best score"; }
    std::int32_t Best() const { return best_; }

private:
    std::int32_t best_;
};

// The store a game uses when it is given none: "Scores.dat" in the working
// directory.
BestScoreStore& WorkingDirectoryScores();

}  // namespace zavok
