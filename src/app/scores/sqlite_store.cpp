// The table in one SQLite file, in write-ahead-log mode, each run committed
// with a full sync before it is confirmed. One connection, used by one
// thread at a time: a run is stored in well under a millisecond, while it
// takes many to play it again.
#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "app/scores/run_store.h"

namespace zavok::scores {

namespace {

// The schema's versions, in order; the database's user_version says how
// many of them it has.
constexpr const char* kSchema[] = {
    "CREATE TABLE runs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " run_key TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " frames INTEGER NOT NULL,"
    " won INTEGER NOT NULL,"
    " seed TEXT NOT NULL,"
    " created TEXT NOT NULL,"
    " replay BLOB NOT NULL);"
    "CREATE INDEX runs_order ON runs (score DESC, id);",
};

// Owns one prepared statement and finalizes it on every way out, exceptions included. Parameters
// count from 1 and columns from 0, as in SQLite. Text and blobs are bound with SQLITE_TRANSIENT,
// so SQLite copies them and the caller's string, even a temporary one, may go before Step.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v) {
        if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) Fail();
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail();
        return *this;
    }
    Statement& BindBlob(int i, const std::string& v) {
        if (sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) Fail();
        return *this;
    }
    // True while there is a row; SQLITE_CONSTRAINT comes back as `constraint`.
    bool Step(bool* constraint = nullptr) {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The low byte is the primary code, so extended codes such as the one for a UNIQUE clash
        // match too. Without a pointer to report through, a constraint is an error like the
        // others.
        if (constraint && (rc & 0xff) == SQLITE_CONSTRAINT) {
            *constraint = true;
            return false;
        }
        Fail();
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    // Copied at once, since SQLite's pointer lasts only until the next step or the finalize. The
    // length comes from SQLite, so zero bytes inside a replay survive; NULL and an empty blob both
    // give an empty string.
    std::string Text(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }

private:
    // Reads the connection's latest error, so it must run before another call on db_. Being
    // noreturn, it lets Step end without a return.
    [[noreturn]] void Fail() const { throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is SQLite's allocation: copied first, then freed, before the throw leaves
        // the function.
        const std::string why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error("SQLite: " + why);
    }
}

// Owns the connection handed to it, and Prepare must succeed before the other calls. The mutex
// covers whole transactions, not single statements: otherwise a Top on the same connection could
// show a run that is later rolled back.
class SqliteStore : public RunStore {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    // A plain close fails while statements remain; here each is a local of some method, so none
    // outlives its call.
    ~SqliteStore() override { sqlite3_close(db_); }

    void Prepare() {
        // Set first, so the statements that follow wait up to 10 seconds for another process's
        // lock.
        sqlite3_busy_timeout(db_, 10000);
        // The journal and sync modes cannot be changed inside a transaction, so they come before
        // BEGIN.
        Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        // Takes the write lock before the version is read; two servers starting on a new file
        // would otherwise both find 0 and both create the table.
        Exec(db_, "BEGIN IMMEDIATE");
        try {
            Statement v(db_, "PRAGMA user_version");
            v.Step();
            const auto have = v.Int(0);
            constexpr auto want = static_cast<std::int64_t>(std::size(kSchema));
            if (have > want) throw std::runtime_error("the database was made by a newer zavok-scores");
            // Entry i leads from version i to i + 1: a new file has 0 and runs the first entry, a
            // file at 1 runs none. Append entries and leave the old ones alone, as existing files
            // will not run them again.
            for (auto i = have; i < want; ++i) Exec(db_, kSchema[i]);
            Exec(db_, ("PRAGMA user_version=" + std::to_string(want)).c_str());
            Exec(db_, "COMMIT");
        } catch (...) {
            // Called directly and not through Exec, so a failing rollback cannot replace the
            // exception being passed on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    AddResult Add(const NewRun& run) override {
        const std::lock_guard lock(mutex_);
        // Any wait for another writer happens here, and the rank is counted in the same
        // transaction as the insert.
        Exec(db_, "BEGIN IMMEDIATE");
        try {
            AddResult r = Insert(run);
            Exec(db_, "COMMIT");
            return r;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::vector<TableRow> Top(int count) override {
        const std::lock_guard lock(mutex_);
        Statement s(db_,
                    "SELECT id, name, score, frames, won, created FROM runs ORDER BY score DESC, id LIMIT ?1");
        s.Bind(1, std::int64_t{count});
        std::vector<TableRow> rows;
        while (s.Step()) {
            TableRow row;
            // The rank is the place in the sorted result, so equal scores get different ranks, as
            // in Insert.
            row.rank = static_cast<std::int64_t>(rows.size()) + 1;
            row.id = s.Int(0);
            row.name = s.Text(1);
            row.score = static_cast<std::int32_t>(s.Int(2));
            row.frames = s.Int(3);
            row.won = s.Int(4) != 0;
            row.date = s.Text(5);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<std::string> Replay(std::int64_t id) override {
        const std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT replay FROM runs WHERE id = ?1");
        s.Bind(1, id);
        // No such id gives nullopt, which the server can tell from an empty replay.
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

private:
    AddResult Insert(const NewRun& run) {
        AddResult r;
        bool duplicate = false;
        {
            Statement s(db_,
                        "INSERT INTO runs (run_key, name, score, frames, won, seed, created, replay)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            s.Bind(1, run.key).Bind(2, run.name).Bind(3, std::int64_t{run.score}).Bind(4, run.frames);
            // The seed is kept as text because a uint64 can exceed SQLite's signed 64-bit integer.
            s.Bind(5, std::int64_t{run.won ? 1 : 0}).Bind(6, std::to_string(run.seed)).Bind(7, run.date);
            s.BindBlob(8, run.replay);
            s.Step(&duplicate);
        }
        // The failed INSERT undoes only itself and leaves the transaction open, so the earlier
        // entry can be looked up in it. The rank stays 0.
        if (duplicate) {
            Statement s(db_, "SELECT id FROM runs WHERE run_key = ?1");
            s.Bind(1, run.key);
            if (!s.Step()) throw std::runtime_error("SQLite: a run's key is taken, yet no run has it");
            r.duplicate = true;
            r.id = s.Int(0);
            return r;
        }
        // This is the connection's last insert, and the lock held by Add makes sure it is ours.
        r.id = sqlite3_last_insert_rowid(db_);
        // Counts the runs ahead in the order Top uses: a new 40 after 50, 40 and 40 has three
        // ahead and gets rank 4.
        Statement s(db_, "SELECT COUNT(*) FROM runs WHERE score > ?1 OR (score = ?1 AND id < ?2)");
        s.Bind(1, std::int64_t{run.score}).Bind(2, r.id);
        s.Step();
        r.rank = s.Int(0) + 1;
        return r;
    }

    sqlite3* db_;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<RunStore> OpenSqliteStore(const std::string& file, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the SQLite database '" + file + "': " + (db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open usually still returns a handle that must be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns db, so returning null after a failed Prepare closes it too.
    auto store = std::make_unique<SqliteStore>(db);
    try {
        store->Prepare();
    } catch (const std::exception& e) {
        error = "cannot prepare the database '" + file + "': " + e.what();
        return nullptr;
    }
    return store;
}

// The prefixes are matched exactly, in lower case.
std::unique_ptr<RunStore> OpenRunStore(const std::string& database, std::string& error) {
    if (database.starts_with("postgresql://") || database.starts_with("postgres://"))
        return OpenPostgresStore(database, error);
    return OpenSqliteStore(database, error);
}

}  // namespace zavok::scores
