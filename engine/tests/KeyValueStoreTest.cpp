/*
 * Exercises a typed key-value store kept in an SQLite file, from missing keys to damaged files.
 * Each test has a new folder with one settings file, and several stores can be opened on it in
 * turn or together, so that one checks what another has written. Changes stay pending in memory
 * until a flush, a close, a reopening or the destructor writes them, which is why many tests ask
 * the writing store first and a new one afterwards. Error messages collect in a shared list that
 * is expected to stay empty unless a failure is provoked. Some tests also change the file
 * directly, to lock it, make a flush fail or damage it.
 */
#include "eng/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using eng::KeyValueStore;
using eng::test::readFile;

namespace {

// The loggers given to stores capture this fixture, so a store must not outlive it. Stores held as
// locals of a test body are gone before the fixture is.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        std::error_code ec;
        do {
            // create_directory returns false for a folder that already exists, so a name already
            // taken leads to another draw and never to a shared folder.
            dir_ = fs::temp_directory_path() / ("eng-kvstore-" + std::to_string(rd()));
        } while (!fs::create_directory(dir_, ec));
        path_ = (dir_ / "settings.db").string();
    }

    void TearDown() override {
        std::error_code ec;
        // With an error code a failed removal is ignored instead of throwing out of the clean-up.
        fs::remove_all(dir_, ec);
    }

    // A store on the test file whose errors land in logs_.
    std::unique_ptr<KeyValueStore> openStore(const std::string& path = {}) {
        auto s = std::make_unique<KeyValueStore>();
        // Set before open, because opening can itself report something, as it does for a damaged
        // file.
        s->setErrorLogger([this](const std::string& m) { logs_.push_back(m); });
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. An empty argument stands for the fixture's own file.
        EXPECT_TRUE(s->open(path.empty() ? path_ : path));
        return s;
    }

    std::vector<fs::path> corruptFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The order of the result is whatever the folder listing gives.
            if (name.rfind("settings.db.corrupt-", 0) == 0) out.push_back(e.path());
        }
        return out;
    }

    static void writeFile(const fs::path& p, const std::string& bytes) {
        // Binary mode keeps the bytes exactly as given, and the temporary stream has closed the
        // file when the function returns.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Runs SQL on the test file through a connection of its own.
    void rawExec(const std::string& sql) {
        sqlite3* db = nullptr;
        // ASSERT leaves only this helper, not the test that called it; the failure is still
        // recorded.
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        // err stays null when the SQL succeeds, and sqlite3_free does nothing with null.
        sqlite3_free(err);
        sqlite3_close(db);
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> logs_;
};

TEST_F(KeyValueStoreTest, MissingKeysGiveTheDefaultOfEveryType) {
    // Never opened, this store has to answer like an open but empty one.
    KeyValueStore closed;
    auto open = openStore();
    for (KeyValueStore* s : {&closed, open.get()}) {
        EXPECT_FALSE(s->hasKey("missing"));
        EXPECT_TRUE(s->getBoolForKey("missing", true));
        EXPECT_FALSE(s->getBoolForKey("missing", false));
        EXPECT_EQ(s->getIntegerForKey("missing", -42), -42);
        EXPECT_EQ(s->getFloatForKey("missing", 2.5), 2.5);
        EXPECT_EQ(s->getDoubleForKey("missing", -0.5), -0.5);
        EXPECT_EQ(s->getStringForKey("missing", "fallback"), "fallback");
        EXPECT_EQ(s->getStringForKey("missing"), "");
    }
    // Asking for a missing key is an ordinary case and must not be logged as an error.
    EXPECT_TRUE(logs_.empty());
}

// Every value is checked while pending, then from the file by a new store.
TEST_F(KeyValueStoreTest, ValuesRoundTripThroughTheFile) {
    // These are texts that break careless storage: empty, multi-byte, quoted, SQL, invalid UTF-8,
    // a NUL inside and a very long one. The length 12 counts 8 letters, the NUL and 3 more
    // letters; without it the string would end at the NUL.
    const std::vector<std::string> texts = {
        "",
        "h\xC3\xA9llo \xE2\x99\xA0\xE2\x99\xA5 \xF0\x9F\x82\xA1 \xE4\xBD\xA0\xE5\xA5\xBD",
        "it's \"quoted\" `and` \\escaped\\",
        "'; DROP TABLE kv; --",
        "\x01\x02\x7f\x80\xfe\xff not utf-8 \xc3\x28",
        std::string("embedded\0nul", 12),
        std::string(200000, 'x'),
    };
    // The extremes need all 64 bits. Passed through a double, the maximum 2^63 - 1 would round up
    // to 2^63.
    const std::vector<std::int64_t> ints = {0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max()};
    // These are compared exactly, so 0.1 must return with every bit. 12.0 must stay a float
    // although it is whole, and 4.9e-324 is the smallest value above zero that a double can hold.
    const std::vector<double> doubles = {-3.25,
                                         0.1,
                                         1e308,
                                         -1e-300,
                                         4.9e-324,
                                         12.0,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity()};

    // The kind in front keeps the three lists apart in one store: t0, i0 and d0 are different
    // keys.
    auto key = [](const char* kind, size_t i) { return std::string(kind) + std::to_string(i); };
    // The defaults passed here ("default", 7, 7.0) occur in none of the lists, so a lost value
    // cannot pass for a stored one.
    auto check = [&](KeyValueStore& s) {
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(s.getStringForKey(key("t", i), "default"), texts[i]) << "text " << i;
        for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getIntegerForKey(key("i", i), 7), ints[i]) << "int " << i;
        for (size_t i = 0; i < doubles.size(); ++i)
            EXPECT_EQ(s.getFloatForKey(key("d", i), 7.0), doubles[i]) << "double " << i;
        EXPECT_TRUE(s.getBoolForKey("yes", false));
        EXPECT_FALSE(s.getBoolForKey("no", true));
        // Plain equality cannot test these two: -0.0 equals 0.0, and NaN equals nothing, itself
        // included.
        EXPECT_TRUE(std::signbit(s.getDoubleForKey("negzero", 1.0)));
        EXPECT_TRUE(std::isnan(s.getDoubleForKey("nan", 1.0)));
    };

    {
        auto s = openStore();
        for (size_t i = 0; i < texts.size(); ++i) s->setStringForKey(key("t", i), texts[i]);
        for (size_t i = 0; i < ints.size(); ++i) s->setIntegerForKey(key("i", i), ints[i]);
        // Despite the name, the value is not narrowed to a float: 1e308 would turn into infinity
        // and 4.9e-324 into zero.
        for (size_t i = 0; i < doubles.size(); ++i) s->setFloatForKey(key("d", i), doubles[i]);
        s->setBoolForKey("yes", true);
        s->setBoolForKey("no", false);
        s->setDoubleForKey("negzero", -0.0);
        // SQLite turns a NaN bound as a double into NULL, so reading it back as NaN depends on how
        // the store treats that value.
        s->setDoubleForKey("nan", std::numeric_limits<double>::quiet_NaN());
        check(*s);
        EXPECT_TRUE(s->flush());
        EXPECT_FALSE(s->hasPendingChanges());
        // With nothing pending any more, the same store must still give the same answers.
        check(*s);
    }
    auto again = openStore();
    check(*again);
    EXPECT_TRUE(logs_.empty());
    EXPECT_TRUE(corruptFiles().empty());
}

TEST_F(KeyValueStoreTest, KeysAreDataNotSql) {
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "'; DROP TABLE kv; --",
        "a' OR '1'='1",
        "key with spaces",
        "\xE2\x99\xA0 spade",
        std::string("nul\0key", 7),
        "%_*?",
    };
    {
        auto s = openStore();
        // Each key gets a number of its own, from 100 up, so two keys treated as one, or a key
        // used as a pattern, would show as a wrong number and not just as a missing one.
        for (size_t i = 0; i < keys.size(); ++i) s->setIntegerForKey(keys[i], static_cast<std::int64_t>(i) + 100);
    }
    auto s = openStore();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(s->getIntegerForKey(keys[i], -1), static_cast<std::int64_t>(i) + 100) << "key " << i;
    EXPECT_FALSE(s->hasKey("nul"));  // a NUL does not cut the key short
    EXPECT_TRUE(logs_.empty());
}

TEST_F(KeyValueStoreTest, OnlyTheStoredTypeCounts) {
    enum Kind { Bool, Int, Float, Text };
    // The four values could easily be converted into one another (true, 1, 1.0, "1"), so a reader
    // that converts instead of comparing types would be caught.
    const std::vector<std::pair<Kind, std::function<void(KeyValueStore&)>>> stored = {
        {Bool, [](KeyValueStore& s) { s.setBoolForKey("k", true); }},
        {Int, [](KeyValueStore& s) { s.setIntegerForKey("k", 1); }},
        {Float, [](KeyValueStore& s) { s.setFloatForKey("k", 1.0); }},
        {Text, [](KeyValueStore& s) { s.setStringForKey("k", "1"); }},
    };
    // Each reader is given a default no stored value above can be mistaken for.
    const std::vector<std::pair<Kind, std::function<bool(KeyValueStore&)>>> readsDefault = {
        {Bool, [](KeyValueStore& s) { return s.getBoolForKey("k", false) == false; }},
        {Int, [](KeyValueStore& s) { return s.getIntegerForKey("k", -9) == -9; }},
        {Float, [](KeyValueStore& s) { return s.getFloatForKey("k", -9.5) == -9.5; }},
        {Text, [](KeyValueStore& s) { return s.getStringForKey("k", "dflt") == "dflt"; }},
    };

    for (const auto& [storedKind, write] : stored) {
        for (bool fromFile : {false, true}) {
            std::error_code ec;
            // Each round starts without a file. The store of the round before has already been
            // destroyed at the end of its loop body.
            fs::remove(path_, ec);
            auto s = openStore();
            write(*s);
            if (fromFile) {
                // The reset comes first because a plain assignment would open the new store before
                // destroying the old one, and the value would not be in the file yet.
                s.reset();
                s = openStore();
            }
            EXPECT_TRUE(s->hasKey("k"));
            // The default must come back exactly when the kinds differ. For a stored Int, three of
            // the readers give their default and the Int reader gives 1.
            for (const auto& [readKind, isDefault] : readsDefault)
                EXPECT_EQ(isDefault(*s), readKind != storedKind)
                    << "stored " << storedKind << " read " << readKind << (fromFile ? " from file" : " pending");
        }
    }
}

TEST_F(KeyValueStoreTest, ASetterReplacesTheTypeOfAKey) {
    {
        auto s = openStore();
        s->setIntegerForKey("k", 5);
        // The flush puts an int row into the file, so the string set next has to replace a saved
        // row along with its type, not merely a pending change.
        ASSERT_TRUE(s->flush());
        s->setStringForKey("k", "five");
    }
    auto s = openStore();
    EXPECT_EQ(s->getStringForKey("k"), "five");
    EXPECT_EQ(s->getIntegerForKey("k", -1), -1);
}

// Another store sees what was flushed when it first reads a key, never what is only pending.
TEST_F(KeyValueStoreTest, OtherStoresSeeOnlyFlushedChanges) {
    auto writer = openStore();
    writer->setIntegerForKey("gone", 1);
    ASSERT_TRUE(writer->flush());
    // Opened now but asked for nothing until the second flush: a store remembers a key once it has
    // read it, and an earlier read would fix the old answer.
    auto reader = openStore();

    writer->setStringForKey("name", "ace");
    writer->deleteValueForKey("gone");
    EXPECT_EQ(writer->getStringForKey("name"), "ace");
    EXPECT_FALSE(writer->hasKey("gone"));
    // Each openStore() here is a new store without memories, so its answer comes from the file,
    // where neither the new name nor the delete has arrived.
    EXPECT_FALSE(openStore()->hasKey("name"));
    EXPECT_TRUE(openStore()->hasKey("gone"));

    ASSERT_TRUE(writer->flush());
    EXPECT_EQ(reader->getStringForKey("name"), "ace");
    EXPECT_FALSE(reader->hasKey("gone"));

    writer->setBoolForKey("sound", true);
    EXPECT_FALSE(openStore()->hasKey("sound"));
    EXPECT_TRUE(writer->close());
    // The reader has not asked for this key before, so it goes to the file and finds what close()
    // wrote.
    EXPECT_TRUE(reader->getBoolForKey("sound", false));
    EXPECT_TRUE(logs_.empty());
}

// Another connection changes every key and then holds the file's exclusive lock: a read that
// reached the file would wait out the busy time-out and log, and would see the new values.
TEST_F(KeyValueStoreTest, AKeyKnownToTheStoreIsReadFromMemory) {
    // The rows are made outside the store, in the table layout it uses: the type is kept as text
    // beside the value. The store therefore knows none of these keys until it reads them.
    rawExec(
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO kv VALUES ('onDisk', 'int', 1), ('overwritten', 'int', 2), ('deleted', 'int', 3)");
    auto s = openStore();
    s->setStringForKey("mine", "set here");
    s->setStringForKey("flushed", "and saved");
    ASSERT_TRUE(s->flush());
    // These reads bring the keys into memory. That "missing" is absent is remembered too, while
    // "mine" and "flushed" are known merely from having been set.
    EXPECT_EQ(s->getIntegerForKey("onDisk"), 1);
    EXPECT_FALSE(s->hasKey("missing"));
    EXPECT_EQ(s->getIntegerForKey("overwritten"), 2);
    EXPECT_EQ(s->getIntegerForKey("deleted"), 3);
    // Writes after the first read go through to memory.
    s->setStringForKey("overwritten", "two");
    s->deleteValueForKey("deleted");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // The transaction is left open on purpose, so the exclusive lock lasts through all the checks
    // that follow.
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN EXCLUSIVE;"
                           "UPDATE kv SET value = 10 WHERE key = 'onDisk';"
                           "UPDATE kv SET value = 'changed' WHERE key IN ('mine', 'flushed');"
                           "INSERT INTO kv VALUES ('missing', 'int', 4)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(s->getIntegerForKey("onDisk"), 1);
    EXPECT_FALSE(s->hasKey("missing"));
    EXPECT_EQ(s->getStringForKey("mine"), "set here");
    EXPECT_EQ(s->getStringForKey("flushed"), "and saved");
    EXPECT_EQ(s->getStringForKey("overwritten"), "two");
    EXPECT_EQ(s->getIntegerForKey("overwritten", -1), -1);
    EXPECT_FALSE(s->hasKey("deleted"));
    EXPECT_TRUE(logs_.empty());
    // The commit releases the lock and makes the new values visible; the reopening below has to
    // write its pending changes and could not do so before.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The memory lasts as long as the file is open: opened again, the store reads the file anew.
    ASSERT_TRUE(s->open(path_));
    EXPECT_EQ(s->getIntegerForKey("onDisk"), 10);
    EXPECT_EQ(s->getIntegerForKey("missing"), 4);
    EXPECT_EQ(s->getStringForKey("overwritten"), "two") << "flushed by the reopening";
    EXPECT_FALSE(s->hasKey("deleted"));
    EXPECT_TRUE(logs_.empty());
}

// A read right after a setter or a delete sees it, whatever the store read of the key before,
// and so does the file after the flush.
TEST_F(KeyValueStoreTest, AReadAfterAWriteSeesTheWrite) {
    // storedBefore puts an int 1 under the key, readBefore makes the store remember the value or
    // its absence, and deletes chooses between a delete and setting a text.
    struct Case {
        const char* name;
        bool storedBefore;
        bool readBefore;
        bool deletes;
    };
    const Case cases[] = {
        {"new key, set", false, false, false},
        {"missing key read, then set", false, true, false},
        {"stored key read, then set", true, true, false},
        {"stored key unread, then set", true, false, false},
        {"stored key read, then deleted", true, true, true},
        {"stored key unread, then deleted", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(path_, ec);
        auto s = openStore();
        if (c.storedBefore) {
            s->setIntegerForKey("k", 1);
            ASSERT_TRUE(s->flush());
            // Reopening the same file drops the store's memory of the key it has just set. Without
            // this the "unread" cases would start with the key already known.
            ASSERT_TRUE(s->open(path_));
        }
        if (c.readBefore) {
            EXPECT_EQ(s->getIntegerForKey("k", -1), c.storedBefore ? 1 : -1);
        }
        // Run three times: with the change pending, after the flush, and on a new store that reads
        // the file.
        auto check = [&](KeyValueStore& store) {
            if (c.deletes) {
                EXPECT_FALSE(store.hasKey("k"));
            } else {
                EXPECT_EQ(store.getStringForKey("k"), "two");
                EXPECT_EQ(store.getIntegerForKey("k", -1), -1) << "the type went with the old value";
            }
        };
        if (c.deletes)
            s->deleteValueForKey("k");
        else
            s->setStringForKey("k", "two");
        check(*s);
        ASSERT_TRUE(s->flush());
        check(*s);
        check(*openStore());
    }
    EXPECT_TRUE(logs_.empty());
}

TEST_F(KeyValueStoreTest, DestroyingAStoreFlushesIt) {
    // The temporary store is destroyed at the end of this statement, and its destructor is the
    // only thing that writes the value.
    openStore()->setIntegerForKey("chips", 1500);
    EXPECT_EQ(openStore()->getIntegerForKey("chips"), 1500);
}

// Changes made before switching files belong to the file that was open.
TEST_F(KeyValueStoreTest, OpeningAnotherFileFlushesTheFirst) {
    const std::string second = (dir_ / "other.db").string();
    auto s = openStore();
    s->setIntegerForKey("k", 1);
    ASSERT_TRUE(s->open(second));
    // The pending change went to the first file and must not be carried over into the second.
    EXPECT_FALSE(s->hasKey("k"));
    s.reset();
    EXPECT_EQ(openStore()->getIntegerForKey("k"), 1);
    EXPECT_FALSE(openStore(second)->hasKey("k"));
}

TEST_F(KeyValueStoreTest, DeleteRemovesValuesWhetherPendingOrSaved) {
    {
        auto s = openStore();
        s->setIntegerForKey("saved", 1);
        s->setIntegerForKey("reborn", 2);
        ASSERT_TRUE(s->flush());
        s->setIntegerForKey("pendingOnly", 3);

        // "pendingOnly" has never been in the file and "neverSet" has never existed, yet deleting
        // them must work like deleting a saved key.
        for (const char* k : {"saved", "reborn", "pendingOnly", "neverSet"}) s->deleteValueForKey(k);
        for (const char* k : {"saved", "reborn", "pendingOnly", "neverSet"}) EXPECT_FALSE(s->hasKey(k)) << k;
        // Set after its delete, the key must survive: the last change wins when the scope ends and
        // both are flushed.
        s->setStringForKey("reborn", "back");
    }
    auto s = openStore();
    EXPECT_FALSE(s->hasKey("saved"));
    EXPECT_FALSE(s->hasKey("pendingOnly"));
    EXPECT_FALSE(s->hasKey("neverSet"));
    EXPECT_EQ(s->getStringForKey("reborn"), "back");
    EXPECT_EQ(s->getIntegerForKey("reborn", -1), -1);
}

// A trigger rejects one key halfway through the flush; the keys written before it must not stick.
TEST_F(KeyValueStoreTest, AFailedFlushWritesNothingAndKeepsChangesPending) {
    auto s = openStore();
    // A saved value for "a" makes a half-done flush visible: the file would then hold the new text
    // instead of "old".
    s->setStringForKey("a", "old");
    ASSERT_TRUE(s->flush());
    // The trigger needs the kv table, which exists since the flush above. RAISE(ABORT) undoes just
    // the failing statement, so the rows written earlier in the flush disappear only if the whole
    // transaction is rolled back.
    rawExec(
        "CREATE TRIGGER reject BEFORE INSERT ON kv WHEN NEW.key = 'b' "
        "BEGIN SELECT RAISE(ABORT, 'rejected'); END");

    s->setStringForKey("a", "secret-token-a");
    s->setStringForKey("b", "secret-token-b");
    s->setStringForKey("c", "secret-token-c");
    EXPECT_FALSE(s->flush());
    EXPECT_TRUE(s->hasPendingChanges());
    EXPECT_EQ(s->getStringForKey("b"), "secret-token-b");

    {
        // Made by hand and not by openStore, so this store does not log to logs_ and the count
        // below covers the failing one alone.
        KeyValueStore other;
        ASSERT_TRUE(other.open(path_));
        EXPECT_EQ(other.getStringForKey("a"), "old");
        EXPECT_FALSE(other.hasKey("c"));
    }
    ASSERT_EQ(logs_.size(), 1u);
    // The message may tell what failed but must not contain the values, which is why they all
    // carry the word "secret".
    EXPECT_EQ(logs_[0].find("secret"), std::string::npos) << logs_[0];

    rawExec("DROP TRIGGER reject");
    // Nothing was set again in between, so this flush succeeds with the changes kept from the
    // failed one.
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(s->hasPendingChanges());
    auto other = openStore();
    EXPECT_EQ(other->getStringForKey("a"), "secret-token-a");
    EXPECT_EQ(other->getStringForKey("c"), "secret-token-c");
}

TEST_F(KeyValueStoreTest, ADamagedFileIsMovedAsideAndReplaced) {
    // A real settings file, big enough to span many pages.
    auto makeDamagedDatabase = [this] {
        {
            auto s = openStore();
            for (int i = 0; i < 400; ++i)
                s->setStringForKey("key" + std::to_string(i), "secret-" + std::string(100, 'v'));
        }
        // Read after the inner scope has ended, when the store's destructor has flushed and closed
        // the file.
        std::string bytes = readFile(path_);
        std::mt19937 rng(7);
        // The first 4096 bytes stay whole, so the file still begins like a real database and the
        // damage lies further in. The 400 texts of 107 characters make at least 42,800 bytes,
        // which leaves plenty to overwrite. The fixed seed repeats the same damage on each run.
        for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
        return bytes;
    };
    auto randomBytes = [] {
        std::mt19937 rng(3);
        std::string bytes(5000, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        return bytes;
    };
    const std::vector<std::pair<const char*, std::function<std::string()>>> cases = {
        {"random bytes", randomBytes},
        {"text file", [] { return std::string("volume=0.8\nname=ace\n"); }},
        {"sqlite header, damaged pages", makeDamagedDatabase},
    };

    for (const auto& [name, makeBytes] : cases) {
        SCOPED_TRACE(name);
        // This also removes the copy moved aside in the previous case, so that exactly one is
        // expected each time.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        // Made before the log is cleared, because building the damaged database opens a store on
        // this same path.
        std::string damaged = makeBytes();
        writeFile(path_, damaged);
        // A leftover log beside the damaged file must not leak into the new one.
        writeFile(path_ + "-wal", "stale wal");
        logs_.clear();

        // openStore expects open to succeed: a damaged file is replaced and reported, but it does
        // not count as a failure to open.
        auto s = openStore();
        ASSERT_TRUE(s->isOpen());
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_EQ(logs_[0].find("secret"), std::string::npos) << logs_[0];

        std::vector<fs::path> moved = corruptFiles();
        ASSERT_EQ(moved.size(), 1u);
        // The old content must be kept byte for byte, so that something may still be recovered
        // from it.
        EXPECT_EQ(readFile(moved[0]), damaged);
        // The message names the moved file, so whoever reads the log can find it.
        EXPECT_NE(logs_[0].find(moved[0].filename().string()), std::string::npos) << logs_[0];

        EXPECT_FALSE(s->hasKey("key1"));
        s->setIntegerForKey("fresh", 9);
        EXPECT_TRUE(s->close());
        EXPECT_EQ(openStore()->getIntegerForKey("fresh"), 9);
        // Still one message: the replacement is a sound database, and opening it again reports
        // nothing.
        EXPECT_EQ(logs_.size(), 1u);
    }
}

// Within one second both damaged copies get names of their own; a rename must not replace the first.
TEST_F(KeyValueStoreTest, EveryDamagedCopyIsKept) {
    for (const char* bytes : {"first damaged file", "second damaged file"}) {
        writeFile(path_, bytes);
        // The temporary store moves the damaged file aside and leaves a new one, which the next
        // round overwrites with different damage.
        openStore();
    }
    std::vector<std::string> kept;
    for (const fs::path& p : corruptFiles()) kept.push_back(readFile(p));
    // A folder listing has no set order, so the contents are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(logs_.size(), 2u);
}

TEST_F(KeyValueStoreTest, AFileThatCannotBeOpenedIsLeftAlone) {
    // Two ways to fail without any damage: a path whose folders do not exist, and a path that is
    // itself a folder.
    const std::string missingFolder = (dir_ / "no" / "such" / "settings.db").string();
    const std::string folder = (dir_ / "folder.db").string();
    fs::create_directory(folder);
    writeFile(fs::path(folder) / "inside", "keep");

    for (const std::string& bad : {missingFolder, folder}) {
        SCOPED_TRACE(bad);
        logs_.clear();
        // Not made by openStore, which would count the expected failure to open as a test failure.
        KeyValueStore s;
        s.setErrorLogger([this](const std::string& m) { logs_.push_back(m); });
        auto opened = s.open(bad);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().reason.find(bad), std::string::npos) << opened.error().reason;
        EXPECT_FALSE(s.isOpen());
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_EQ(logs_[0], opened.error().reason);
        EXPECT_TRUE(corruptFiles().empty());
        // The store must not create the missing folders on its own.
        EXPECT_FALSE(fs::exists(missingFolder));
        EXPECT_EQ(readFile(fs::path(folder) / "inside"), "keep");

        // Still usable in memory, and what was set meanwhile reaches the next file opened.
        s.setIntegerForKey("k", 4);
        EXPECT_EQ(s.getIntegerForKey("k"), 4);
        // Without a file the flush reports failure but keeps the change, which the successful open
        // below then takes along.
        EXPECT_FALSE(s.flush());
        ASSERT_TRUE(s.open(path_));
        EXPECT_TRUE(s.flush());
        // Read by a second store while the first is still open, so the value has to come from the
        // file and not from memory.
        EXPECT_EQ(openStore()->getIntegerForKey("k"), 4);
    }
}

}  // namespace
