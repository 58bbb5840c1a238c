// Player settings kept in one SQLite file. Each value keeps its type (bool, int64, double, text);
// a read with another type than the stored one gives the caller's default, so an int is never
// read as a float or a bool, and text is never parsed as a number.
//
// Writes are explicit: setters and deletes change the store's memory at once and mark the key
// pending; flush() writes the pending keys in one durable transaction, and close() (and the
// destructor) flush.
//
// Reads are served from memory: the store keeps every value it has read or set (a missing key
// too), so the file is asked about a key at most once while it is open, and a read after a setter
// sees the new value without a database step. The memory belongs to this store object: another
// store on the same file sees what was flushed for keys it has not read yet, and all of it once it
// opens the file again. The director holds one store per file, so its readers share one memory.
//
// A damaged file (not SQLite, or failing its integrity check) is renamed to
// "<path>.corrupt-<UTC time>" and a new one is made. Log lines never carry keys or values.
//
// Not thread-safe: use one store from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>

#include "eng/ErrorOr.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class KeyValueStore {
public:
    using ErrorLogger = std::function<void(const std::string&)>;

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens or creates the file; an open store is closed (and flushed) first. Fails, with the
    // reason (also logged), when the file cannot be opened or made (a missing folder, a lock held
    // elsewhere); values set meanwhile stay pending in memory.
    ErrorOr<void> open(const std::string& path);
    // Flushes and closes. Pending values that could not be written are dropped (and logged), so
    // they never leak into a file opened later. False when that flush failed.
    bool close();
    bool isOpen() const { return _db != nullptr; }
    const std::string& path() const { return _path; }

    // Writes all pending changes in one transaction. On failure nothing is written, the changes
    // stay pending and false is returned. True with nothing pending.
    bool flush();
    bool hasPendingChanges() const { return !_pending.empty(); }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    std::int64_t getIntegerForKey(const std::string& key, std::int64_t defaultValue = 0) const;
    // NaN round-trips (SQLite stores it as NULL, read back as a quiet NaN).
    double getFloatForKey(const std::string& key, double defaultValue = 0.0) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const {
        return getFloatForKey(key, defaultValue);
    }
    // Text is kept byte for byte, embedded NULs included; it need not be valid UTF-8.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {}) const;

    // A setter replaces the key's value and its type.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, std::int64_t value);
    void setFloatForKey(const std::string& key, double value);
    void setDoubleForKey(const std::string& key, double value) { setFloatForKey(key, value); }
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    // True when the key holds a value of any type.
    bool hasKey(const std::string& key) const;

    // Receives one line per error. An empty function restores the default, which writes to stderr.
    void setErrorLogger(ErrorLogger logger);

private:
    using Value = std::variant<bool, std::int64_t, double, std::string>;
    // nullopt: the key holds nothing (never stored, or deleted).
    using Known = std::optional<Value>;

    // The key's value, null when it has none; read from the file on the key's first read.
    const Value* lookup(const std::string& key) const;
    template <class T>
    T get(const std::string& key, T defaultValue) const;
    void set(const std::string& key, Known value);

    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult openFile(const std::string& path, std::string& reason);
    bool moveAside(const std::string& path, std::string& movedTo);
    void closeFile();
    bool exec(const char* sql);
    void logError(const std::string& message) const;

    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::string _path;
    // What this store has read from the open file or set since; reads only fill it while a file is
    // open, so a file opened later is still asked. Setters and deletes write through.
    mutable std::unordered_map<std::string, Known> _known;
    // The keys set or deleted since the last flush, their values in _known; ordered so a flush
    // writes keys in a stable order.
    std::set<std::string> _pending;
    ErrorLogger _logger;
};

}  // namespace eng
