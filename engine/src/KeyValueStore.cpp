#include "eng/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>

namespace fs = std::filesystem;

namespace eng {

namespace {

constexpr const char* kTypeBool = "bool";
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeText = "text";

// Only these mean the bytes are bad; busy, permission or I/O errors must not cost the player's
// settings.
bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Resets after every use so a finished read never holds the file's shared lock.
struct StmtReset {
    sqlite3_stmt* stmt;
    ~StmtReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

int bindText(sqlite3_stmt* stmt, int index, const std::string& s) {
    return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool pathTaken(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() { close(); }

void KeyValueStore::setErrorLogger(ErrorLogger logger) { _logger = std::move(logger); }

void KeyValueStore::logError(const std::string& message) const {
    if (_logger)
        _logger(message);
    else
        std::fprintf(stderr, "[KeyValueStore] %s\n", message.c_str());
}

ErrorOr<void> KeyValueStore::open(const std::string& path) {
    if (_db) close();
    _path = path;
    // A failure is logged here too: the store's log is where its callers look for its troubles.
    auto failed = [this](const std::string& message) -> ErrorOr<void> {
        logError(message);
        return fail(message);
    };

    std::string reason;
    OpenResult r = openFile(path, reason);
    if (r == OpenResult::Damaged) {
        closeFile();
        std::string movedTo;
        if (!moveAside(path, movedTo))
            return failed("settings file " + path + " is damaged (" + reason + ") and could not be moved aside");
        std::string again;
        r = openFile(path, again);
        if (r != OpenResult::Ok) {
            closeFile();
            return failed("settings file " + path + " was damaged (" + reason + "), moved to " + movedTo +
                          ", but a new one could not be made: " + again);
        }
        logError("settings file " + path + " was damaged (" + reason + "); moved to " + movedTo +
                 " and started a new one");
    } else if (r == OpenResult::Failed) {
        closeFile();
        return failed("cannot open settings file " + path + ": " + reason);
    }
    return {};
}

KeyValueStore::OpenResult KeyValueStore::openFile(const std::string& path, std::string& reason) {
    auto fail = [&](int rc) {
        reason = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    };

    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(_db, 2000);

    // SQLite reads a file lazily, so this is where a file that is not a database shows up.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    bool healthy =
        rc == SQLITE_ROW && std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (!healthy) {
        // The report names pages and tables, but stays out of the log all the same.
        reason = "integrity check failed";
        return OpenResult::Damaged;
    }

    // A rollback journal with full syncs: a commit is on disk when flush() returns, and at rest
    // the store is one file.
    if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS kv ("
              "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID"))
        return fail(sqlite3_errcode(_db));

    // The value column has no declared type, so SQLite stores exactly what is bound.
    if ((rc = sqlite3_prepare_v2(_db, "SELECT type, value FROM kv WHERE key = ?1", -1, &_select, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &_upsert,
                                 nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(_db, "DELETE FROM kv WHERE key = ?1", -1, &_delete, nullptr)) != SQLITE_OK)
        return fail(rc);
    return OpenResult::Ok;
}

bool KeyValueStore::moveAside(const std::string& path, std::string& movedTo) {
    std::string base = path + ".corrupt-" + utcStamp();
    movedTo = base;
    for (int n = 1; pathTaken(movedTo); ++n) movedTo = base + "-" + std::to_string(n);

    // Only the main file: closing the connection already folded in or dropped any journal or
    // write-ahead log, and SQLite discards stale ones next to an empty file.
    std::error_code ec;
    fs::rename(path, movedTo, ec);
    return !ec;
}

void KeyValueStore::closeFile() {
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    _select = _upsert = _delete = nullptr;
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

bool KeyValueStore::close() {
    bool ok = true;
    if (!_pending.empty()) {
        ok = flush();
        if (!ok)
            logError("closing settings file " + _path + ": dropped " + std::to_string(_pending.size()) +
                     " unsaved change(s)");
    }
    _pending.clear();
    _known.clear();
    closeFile();
    return ok;
}

bool KeyValueStore::exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool KeyValueStore::flush() {
    if (_pending.empty()) return true;
    if (!_db) {
        logError("cannot save settings: no settings file is open");
        return false;
    }
    // IMMEDIATE takes the write lock up front, so a busy file fails here rather than halfway.
    if (!exec("BEGIN IMMEDIATE")) {
        logError("cannot save settings to " + _path + ": " + sqlite3_errmsg(_db));
        return false;
    }

    for (const std::string& key : _pending) {
        const Known& pending = _known.at(key);
        sqlite3_stmt* stmt = pending ? _upsert : _delete;
        StmtReset guard{stmt};
        bindText(stmt, 1, key);
        if (pending) {
            struct Binder {
                sqlite3_stmt* s;
                void operator()(bool v) const {
                    sqlite3_bind_text(s, 2, kTypeBool, -1, SQLITE_STATIC);
                    sqlite3_bind_int(s, 3, v ? 1 : 0);
                }
                void operator()(std::int64_t v) const {
                    sqlite3_bind_text(s, 2, kTypeInt, -1, SQLITE_STATIC);
                    sqlite3_bind_int64(s, 3, v);
                }
                void operator()(double v) const {
                    sqlite3_bind_text(s, 2, kTypeFloat, -1, SQLITE_STATIC);
                    // SQLite turns NaN into NULL anyway; saying so keeps the read side honest.
                    if (std::isnan(v))
                        sqlite3_bind_null(s, 3);
                    else
                        sqlite3_bind_double(s, 3, v);
                }
                void operator()(const std::string& v) const {
                    sqlite3_bind_text(s, 2, kTypeText, -1, SQLITE_STATIC);
                    bindText(s, 3, v);
                }
            };
            std::visit(Binder{stmt}, *pending);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            // The message names the cause, never the key or value being written.
            std::string why = sqlite3_errmsg(_db);
            exec("ROLLBACK");
            logError("cannot save settings to " + _path + ": " + why);
            return false;
        }
    }

    if (!exec("COMMIT")) {
        std::string why = sqlite3_errmsg(_db);
        if (!sqlite3_get_autocommit(_db)) exec("ROLLBACK");
        logError("cannot save settings to " + _path + ": " + why);
        return false;
    }
    _pending.clear();
    return true;
}

const KeyValueStore::Value* KeyValueStore::lookup(const std::string& key) const {
    if (auto it = _known.find(key); it != _known.end()) return it->second ? &*it->second : nullptr;
    if (!_select) return nullptr;

    // Only an answer from the file is kept: a failed read is asked again next time.
    auto known = [&](Known value) {
        const Known& kept = _known.emplace(key, std::move(value)).first->second;
        return kept ? &*kept : nullptr;
    };
    StmtReset guard{_select};
    bindText(_select, 1, key);
    int rc = sqlite3_step(_select);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            logError("cannot read settings from " + _path + ": " + sqlite3_errmsg(_db));
            return nullptr;
        }
        return known(std::nullopt);
    }

    std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(_select, 0)),
                          sqlite3_column_bytes(_select, 0));
    int stored = sqlite3_column_type(_select, 1);
    // A row whose value does not match its type (edited by hand, say) counts as missing.
    if (type == kTypeBool && stored == SQLITE_INTEGER) return known(Value(sqlite3_column_int64(_select, 1) != 0));
    if (type == kTypeInt && stored == SQLITE_INTEGER)
        return known(Value(std::in_place_type<std::int64_t>, sqlite3_column_int64(_select, 1)));
    if (type == kTypeFloat && stored == SQLITE_FLOAT) return known(Value(sqlite3_column_double(_select, 1)));
    if (type == kTypeFloat && stored == SQLITE_NULL) return known(Value(std::numeric_limits<double>::quiet_NaN()));
    if (type == kTypeText && stored == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(_select, 1));
        return known(Value(std::in_place_type<std::string>, text, sqlite3_column_bytes(_select, 1)));
    }
    return known(std::nullopt);
}

template <class T>
T KeyValueStore::get(const std::string& key, T defaultValue) const {
    const Value* v = lookup(key);
    if (const T* typed = v ? std::get_if<T>(v) : nullptr) return *typed;
    return defaultValue;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    return get<bool>(key, defaultValue);
}

std::int64_t KeyValueStore::getIntegerForKey(const std::string& key, std::int64_t defaultValue) const {
    return get<std::int64_t>(key, defaultValue);
}

double KeyValueStore::getFloatForKey(const std::string& key, double defaultValue) const {
    return get<double>(key, defaultValue);
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    return get<std::string>(key, defaultValue);
}

bool KeyValueStore::hasKey(const std::string& key) const { return lookup(key) != nullptr; }

void KeyValueStore::set(const std::string& key, Known value) {
    _known.insert_or_assign(key, std::move(value));
    _pending.insert(key);
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }

void KeyValueStore::setIntegerForKey(const std::string& key, std::int64_t value) {
    set(key, Value(std::in_place_type<std::int64_t>, value));
}

void KeyValueStore::setFloatForKey(const std::string& key, double value) {
    set(key, Value(std::in_place_type<double>, value));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Value(std::in_place_type<std::string>, value));
}

void KeyValueStore::deleteValueForKey(const std::string& key) { set(key, std::nullopt); }

}  // namespace eng
