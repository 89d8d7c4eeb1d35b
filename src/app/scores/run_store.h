// Where the table of verified runs is kept: an SQLite file by default, or a
// PostgreSQL database that several servers share. Every change is committed
// before the call returns; the run's key is unique in the database itself,
// so two servers taking the same run at once store it once.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavok::scores {

// A verified run as it enters the table.
struct NewRun {
    std::string key;   // the seed and the input, hashed (see CheckRun)
    std::string name;  // as sent with it
    std::int32_t score = 0;
    std::int64_t frames = 0;
    bool won = false;
    std::uint64_t seed = 0;
    std::string date;    // UTC, "2026-12-18T05:53:22Z"
    std::string replay;  // the file as it was sent
};

struct TableRow {
    std::int64_t rank = 0, id = 0;
    std::string name;
    std::int32_t score = 0;
    std::int64_t frames = 0;
    bool won = false;
    std::string date;
};

struct AddResult {
    bool duplicate = false;  // already in the table: `id` is the entry there
    std::int64_t id = 0;
    std::int64_t rank = 0;   // of the new entry
};

// The table's order: the higher score first, and of equal scores the one
// entered first.
class RunStore {
public:
    virtual ~RunStore() = default;
    // Throws std::runtime_error when the database fails.
    virtual AddResult Add(const NewRun& run) = 0;
    virtual std::vector<TableRow> Top(int count) = 0;
    virtual std::optional<std::string> Replay(std::int64_t id) = 0;
};

// "postgresql://..." or "postgres://...": PostgreSQL; anything else is the
// name of an SQLite file. The tables are made, or brought up to date, here.
// Null with the reason when the database cannot be opened.
std::unique_ptr<RunStore> OpenRunStore(const std::string& database, std::string& error);

std::unique_ptr<RunStore> OpenSqliteStore(const std::string& file, std::string& error);
std::unique_ptr<RunStore> OpenPostgresStore(const std::string& url, std::string& error);

}  // namespace zavok::scores
