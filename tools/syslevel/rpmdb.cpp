/*
 * Finds the rpm database under a root and reads packages from it, decoding each stored header with
 * parseRpmHeader. findRpmDatabase settles the file and its backend, RpmDatabase::open accepts only
 * the sqlite one and checks its tables, and the look-ups then run fixed statements on it. A header
 * that cannot be decoded is left out and noted in problems, so callers should look there before
 * they take a list as complete.
 */
#include "rpmdb.h"

namespace syslevel {

namespace {

// Searched in this order; the first folder that holds a known database file wins.
constexpr const char* kFolders[] = {"/usr/lib/sysimage/rpm", "/var/lib/rpm", "/usr/share/rpm"};

// The inner select turns a name into header numbers, the outer one fetches the headers. The order
// makes the result repeatable and the limit bounds it for a name with many entries.
constexpr const char* kByName =
    "SELECT blob FROM Packages WHERE hnum IN (SELECT hnum FROM Name WHERE key = ?) "
    "ORDER BY hnum LIMIT 16";
constexpr const char* kByProvide =
    "SELECT blob FROM Packages WHERE hnum IN (SELECT hnum FROM Providename WHERE key = ?) "
    "ORDER BY hnum LIMIT 16";

constexpr const char* kAll = "SELECT blob FROM Packages ORDER BY hnum";

} // namespace

const char* backendName(RpmBackend backend) {
    switch (backend) {
    case RpmBackend::Sqlite:
        return "sqlite";
    case RpmBackend::Ndb:
        return "ndb";
    case RpmBackend::Bdb:
        return "bdb";
    case RpmBackend::None:
        break;
    }
    return "none";
}

// All three file names are tried in one folder before the next folder, so an older format in the
// first folder goes before rpmdb.sqlite in the second.
RpmDatabaseFile findRpmDatabase(const Root& root) {
    for (auto* folder : kFolders) {
        std::string base(folder);
        if (root.exists(base + "/rpmdb.sqlite"))
            return {RpmBackend::Sqlite, base + "/rpmdb.sqlite"};
        if (root.exists(base + "/Packages.db"))
            return {RpmBackend::Ndb, base + "/Packages.db"};
        if (root.exists(base + "/Packages"))
            return {RpmBackend::Bdb, base + "/Packages"};
    }
    return {};
}

std::unique_ptr<RpmDatabase> RpmDatabase::open(const Root& root, const RpmDatabaseFile& file,
                                               std::string& error) {
    // A search that found nothing ends here too when its backend is None, with "none" in the
    // message.
    if (file.backend != RpmBackend::Sqlite) {
        error =
            std::string("the rpm database backend ") + backendName(file.backend) + " is not read";
        return nullptr;
    }
    auto sqlite = ReadOnlySqlite::open(root.open(file.path), error);
    if (!sqlite)
        return nullptr;
    // Checked up front, so that a database without its index tables fails at opening and not at
    // the first look-up.
    for (auto* table : {"Packages", "Name", "Providename"})
        if (!sqlite->hasTable(table)) {
            error = sqlite->error.empty() ? std::string("no table ") + table : sqlite->error;
            return nullptr;
        }
    std::unique_ptr<RpmDatabase> database(new RpmDatabase);
    database->m_sqlite = std::move(sqlite);
    database->m_path = file.path;
    return database;
}

std::vector<RpmPackage> RpmDatabase::lookUp(const char* sql, std::string_view key) {
    std::vector<RpmPackage> packages;
    bool done = m_sqlite->query(sql, {key}, [&](const SqliteRow& row) {
        std::string error;
        if (auto package = parseRpmHeader(row.blob(0), error))
            packages.push_back(std::move(*package));
        else
            problems.push_back(m_path + ": " + std::string(key) + ": " + error);
        // Goes on after a bad header, so one damaged package does not hide the others of that key.
        return true;
    });
    if (!done)
        problems.push_back(m_path + ": " + m_sqlite->error);
    return packages;
}

std::vector<RpmPackage> RpmDatabase::named(std::string_view name) {
    auto packages = lookUp(kByName, name);
    // The header has the last word: an index row that leads to a package of another name adds
    // nothing.
    std::erase_if(packages, [&](const RpmPackage& p) { return p.name != name; });
    return packages;
}

std::vector<RpmPackage> RpmDatabase::all(std::size_t max) {
    std::vector<RpmPackage> packages;
    std::size_t bad = 0;
    bool done = m_sqlite->query(kAll, {}, [&](const SqliteRow& row) {
        std::string error;
        if (auto package = parseRpmHeader(row.blob(0), error))
            packages.push_back(std::move(*package));
        else
            ++bad;
        // The bad headers do not count towards max.
        return packages.size() < max;
    });
    if (!done)
        problems.push_back(m_path + ": " + m_sqlite->error);
    // One line for all of them, where lookUp writes one for each, so a badly damaged database does
    // not flood problems.
    if (bad > 0)
        problems.push_back(m_path + ": " + std::to_string(bad) + " headers could not be read");
    // Reported as soon as max is reached, whether or not more rows follow.
    if (packages.size() == max)
        problems.push_back(m_path + ": the first " + std::to_string(max) + " packages are kept");
    return packages;
}

std::vector<RpmPackage> RpmDatabase::providing(std::string_view capability) {
    // Unlike in named, the packages are not checked against the capability: provides keeps at most
    // kMaxProvides names and may lack the one that matched.
    return lookUp(kByProvide, capability);
}

} // namespace syslevel
