// The table in PostgreSQL, which several servers on several machines share:
// the run's key is unique in the database, so the same game sent to two of
// them at once is stored once. The schema is made or brought up to date at
// start, under a lock that the servers starting together take in turn.
#include <pqxx/pqxx>

#include <mutex>
#include <stdexcept>

#include "app/scores/run_store.h"

namespace zavok::scores {

namespace {

// The schema's versions, in order; zavok_schema holds how many are applied.
constexpr const char* kSchema[] = {
    "CREATE TABLE runs ("
    " id BIGSERIAL PRIMARY KEY,"
    " run_key TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " score INTEGER NOT NULL,"
    " frames BIGINT NOT NULL,"
    " won BOOLEAN NOT NULL,"
    " seed TEXT NOT NULL,"
    " created TEXT NOT NULL,"
    " replay BYTEA NOT NULL);"
    "CREATE INDEX runs_order ON runs (score DESC, id);",
};

// Any number, the same for every server of this table.
constexpr long long kSchemaLock = 0x7a61766f6b;  // "zavok"

class PostgresStore : public RunStore {
public:
    explicit PostgresStore(const std::string& url) : db_(url) {}

    void Prepare() {
        pqxx::work w(db_);
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
        w.exec("CREATE TABLE IF NOT EXISTS zavok_schema (version INTEGER NOT NULL)");
        const pqxx::result v = w.exec("SELECT version FROM zavok_schema");
        long long have = v.empty() ? 0 : v[0][0].as<long long>();
        constexpr auto want = static_cast<long long>(std::size(kSchema));
        if (have > want) throw std::runtime_error("the database was made by a newer zavok-scores");
        for (auto i = have; i < want; ++i) w.exec(kSchema[i]);
        if (v.empty()) w.exec_params("INSERT INTO zavok_schema (version) VALUES ($1)", want);
        else w.exec_params("UPDATE zavok_schema SET version = $1", want);
        w.commit();
    }

    AddResult Add(const NewRun& run) override {
        const std::lock_guard lock(mutex_);
        pqxx::work w(db_);
        AddResult r;
        const pqxx::result ins = w.exec_params(
            "INSERT INTO runs (run_key, name, score, frames, won, seed, created, replay)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (run_key) DO NOTHING RETURNING id",
            run.key, run.name, run.score, static_cast<long long>(run.frames), run.won, std::to_string(run.seed),
            run.date, pqxx::binarystring(run.replay.data(), run.replay.size()));
        if (ins.empty()) {
            const pqxx::result old = w.exec_params("SELECT id FROM runs WHERE run_key = $1", run.key);
            if (old.empty()) throw std::runtime_error("PostgreSQL: a run's key is taken, yet no run has it");
            r.duplicate = true;
            r.id = old[0][0].as<long long>();
            return r;
        }
        r.id = ins[0][0].as<long long>();
        const pqxx::result rank = w.exec_params(
            "SELECT COUNT(*) FROM runs WHERE score > $1 OR (score = $1 AND id < $2)", run.score,
            static_cast<long long>(r.id));
        r.rank = rank[0][0].as<long long>() + 1;
        w.commit();
        return r;
    }

    std::vector<TableRow> Top(int count) override {
        const std::lock_guard lock(mutex_);
        pqxx::read_transaction w(db_);
        const pqxx::result res = w.exec_params(
            "SELECT id, name, score, frames, won, created FROM runs ORDER BY score DESC, id LIMIT $1", count);
        std::vector<TableRow> rows;
        for (const auto& f : res) {
            TableRow row;
            row.rank = static_cast<std::int64_t>(rows.size()) + 1;
            row.id = f[0].as<long long>();
            row.name = f[1].as<std::string>();
            row.score = f[2].as<int>();
            row.frames = f[3].as<long long>();
            row.won = f[4].as<bool>();
            row.date = f[5].as<std::string>();
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<std::string> Replay(std::int64_t id) override {
        const std::lock_guard lock(mutex_);
        pqxx::read_transaction w(db_);
        const pqxx::result res = w.exec_params("SELECT replay FROM runs WHERE id = $1", static_cast<long long>(id));
        if (res.empty()) return std::nullopt;
        const pqxx::binarystring bytes(res[0][0]);
        return bytes.str();
    }

private:
    pqxx::connection db_;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<RunStore> OpenPostgresStore(const std::string& url, std::string& error) {
    try {
        auto store = std::make_unique<PostgresStore>(url);
        store->Prepare();
        return store;
    } catch (const std::exception& e) {
        // The message names the server, never the password in the address.
        error = std::string("cannot use the PostgreSQL database: ") + e.what();
        return nullptr;
    }
}

}  // namespace zavok::scores
