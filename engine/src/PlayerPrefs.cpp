/*
 * Keeps typed key-value preferences in a map in memory, backed by an SQLite table. Reads are
 * answered from the map, which is filled once when the store opens; writes change the map first
 * and then the table. Each public call takes the store's mutex, and all but Open and Close do so
 * through Locked, which opens the default folder on first use. If the database cannot be opened,
 * the same calls go on working in memory only.
 */
#include "engine/PlayerPrefs.h"

#include "engine/Application.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

namespace engine {
namespace {

using Entry = std::variant<int, float, std::string>;

void Warn(const std::string& text) { std::fprintf(stderr, "PlayerPrefs: %s\n", text.c_str()); }

// The map, the connection and its prepared statements. Its methods do not lock, so callers must
// hold the mutex. The three statements are ready whenever an open has succeeded, which is why the
// write methods test only db_.
class Store {
public:
    ~Store() { CloseDb(); }

    std::mutex mutex;
    std::map<std::string, Entry> values;
    // Stays true after a failed open, so later calls use memory instead of trying the disk again
    // each time.
    bool opened = false;  // Open was called or the lazy open ran

    // Replaces whatever store was open. Returns false when neither the existing database nor a
    // fresh one could be used.
    bool OpenDb(const std::string& folder) {
        CloseDb();
        values.clear();
        opened = true;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string file = (std::filesystem::path(folder) / PlayerPrefs::kFileName).string();
        if (!OpenFile(file)) {
            // An unreadable store is kept aside rather than overwritten, then started afresh.
            CloseDb();
            std::error_code ec2;
            if (std::filesystem::exists(file, ec2)) {
                const std::string aside = file + ".broken-" + std::to_string(std::time(nullptr));
                std::filesystem::rename(file, aside, ec2);
                // SQLite finds these side files by name, so old ones left here would be taken as
                // belonging to the new database.
                std::filesystem::remove(file + "-wal", ec2);
                std::filesystem::remove(file + "-shm", ec2);
                Warn("store unreadable, moved to " + aside);
                if (OpenFile(file)) return true;
                CloseDb();
            }
            Warn("cannot open " + file + "; values are kept in memory only");
            return false;
        }
        return true;
    }

    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has some. Pointers are nulled, so calling it twice does nothing more. The values in
    // the map stay.
    void CloseDb() {
        for (auto* s : {upsert_, erase_, eraseAll_})
            if (s) sqlite3_finalize(s);
        upsert_ = erase_ = eraseAll_ = nullptr;
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        path_.clear();
    }

    bool HasDb() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    // The map is updated even when there is no database or the write fails, so the new value can
    // be read back for the rest of the run.
    void Write(const std::string& key, const Entry& value) {
        values[key] = value;
        if (!db_) return;
        sqlite3_reset(upsert_);
        // SQLITE_TRANSIENT makes SQLite take its own copy, and the explicit length keeps text with
        // embedded zero bytes whole.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int(upsert_, 2, *i);
        else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 2, *f);
        else {
            const auto& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        Step(upsert_);
    }

    void Erase(const std::string& key) {
        values.erase(key);
        if (!db_) return;
        sqlite3_reset(erase_);
        sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        Step(erase_);
    }

    void EraseAll() {
        values.clear();
        if (!db_) return;
        sqlite3_reset(eraseAll_);
        Step(eraseAll_);
    }

    // A passive checkpoint moves what it can from the write-ahead log into the main database
    // without waiting for other readers or writers.
    void Checkpoint() {
        if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    std::string path_;

    // Shared tail of the write methods. A failure is only reported on stderr. The reset ends the
    // statement's run, so the next write can bind and step it again.
    void Step(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) Warn(std::string("write failed: ") + sqlite3_errmsg(db_));
        sqlite3_clear_bindings(s);
        sqlite3_reset(s);
    }

    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Opens or creates the database, prepares the statements and loads every row. On failure it
    // returns with whatever it had made so far, and the caller must run CloseDb. path_ is set only
    // on full success.
    bool OpenFile(const std::string& file) {
        // Create the file owner-only before SQLite touches it; its journal files copy this mode.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        ::fchmod(fd, 0600);
        ::close(fd);
        // No SQLITE_OPEN_CREATE is needed, since the file already exists by now. SQLite can hand
        // back a handle even when opening fails, and that handle must be closed too.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
            return false;
        // Lets a statement wait up to two seconds for another connection's lock before it fails as
        // busy.
        sqlite3_busy_timeout(db_, 2000);
        // In WAL mode, NORMAL skips the sync on each commit: a power cut may lose the latest
        // writes but does not corrupt the database. The value column has no declared type, so an
        // int 1, a float 1.0 and a text "1" each keep their own kind in storage.
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
            !Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value)"))
            return false;
        if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, &upsert_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &eraseAll_, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &read, nullptr) != SQLITE_OK) return false;
        int rc;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(read, 0)));
            // The storage class decides the type in the map, so a value comes back as the type it
            // was set with. Rows of other classes, such as NULL or blobs, are skipped.
            switch (sqlite3_column_type(read, 1)) {
            case SQLITE_INTEGER: values[key] = static_cast<int>(sqlite3_column_int64(read, 1)); break;
            case SQLITE_FLOAT: values[key] = static_cast<float>(sqlite3_column_double(read, 1)); break;
            case SQLITE_TEXT:
                values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                                          static_cast<size_t>(sqlite3_column_bytes(read, 1)));
                break;
            default: break;
            }
        }
        sqlite3_finalize(read);
        // The loop also ends on a read error; only SQLITE_DONE means that all rows were seen.
        if (rc != SQLITE_DONE) return false;
        path_ = file;
        return true;
    }
};

Store& TheStore() {
    static Store store;
    return store;
}

// Lazily opens the store in the persistent data folder on first use.
std::unique_lock<std::mutex> Locked() {
    Store& s = TheStore();
    std::unique_lock lock(s.mutex);
    if (!s.opened) {
        s.opened = true;
        // Runs with the mutex held, and std::mutex is not recursive, so finding the data path must
        // not call back into PlayerPrefs.
        s.OpenDb(Application::persistentDataPath());
    }
    // The lock moves to the caller, who must keep it in a named variable for as long as the store
    // is used.
    return lock;
}

// Null when the key is missing or holds another type; nothing is converted, so GetFloat on a key
// set with SetInt gives the default. The pointer leads into the map and is valid only under the
// lock, so getters copy the value before returning.
template <class T>
const T* Find(const std::string& key) {
    auto& v = TheStore().values;
    auto it = v.find(key);
    return it == v.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

bool PlayerPrefs::Open(const std::string& folder) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.OpenDb(folder);
}

void PlayerPrefs::Close() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.Checkpoint();
    s.CloseDb();
    s.values.clear();
    // The next call other than Open or Close opens the default folder again.
    s.opened = false;
}

// Asking can itself trigger the lazy open. False means that values live in memory only.
bool PlayerPrefs::IsOpen() {
    auto lock = Locked();
    return TheStore().HasDb();
}

// Empty when there is no database.
std::string PlayerPrefs::FilePath() {
    auto lock = Locked();
    return TheStore().Path();
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    auto lock = Locked();
    TheStore().Write(key, value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto lock = Locked();
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    auto lock = Locked();
    TheStore().Write(key, value);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto lock = Locked();
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    auto lock = Locked();
    TheStore().Write(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto lock = Locked();
    const std::string* v = Find<std::string>(key);
    return v ? *v : defaultValue;
}

// Lets the caller tell a stored empty string from a missing key. A key that holds a number also
// gives nullopt.
std::optional<std::string> PlayerPrefs::GetString(const std::string& key, std::nullopt_t) {
    auto lock = Locked();
    const std::string* v = Find<std::string>(key);
    if (!v) return std::nullopt;
    return *v;
}

// True for a value of any type, so a typed getter may still return its default.
bool PlayerPrefs::HasKey(const std::string& key) {
    auto lock = Locked();
    return TheStore().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    auto lock = Locked();
    TheStore().Erase(key);
}

void PlayerPrefs::DeleteAll() {
    auto lock = Locked();
    TheStore().EraseAll();
}

// Writes reach the database as they are made; this only checkpoints the log.
void PlayerPrefs::Save() {
    auto lock = Locked();
    TheStore().Checkpoint();
}

}  // namespace engine
