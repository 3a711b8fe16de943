// The rpm database below a root: found where rpm keeps it, read through
// SQLite from a descriptor the Root opened, only the packages asked for.
#pragma once

#include "read_only_sqlite.h"
#include "root.h"
#include "rpm_header.h"

#include <memory>
#include <string>
#include <vector>

namespace syslevel {

enum class RpmBackend { None, Sqlite, Ndb, Bdb };

struct RpmDatabaseFile {
    RpmBackend backend = RpmBackend::None;
    std::string path; // the database file, when there is one
};

// rpmdb.sqlite in /usr/lib/sysimage/rpm, then /var/lib/rpm, then
// /usr/share/rpm; the files of the other backends there say which one the
// system uses.
RpmDatabaseFile findRpmDatabase(const Root& root);

// The name a backend goes by: "sqlite", "ndb", "bdb".
const char* backendName(RpmBackend backend);

// Installed packages of one name kept at most (kernels lie side by side).
inline constexpr std::size_t kMaxPerRpmName = 16;

class RpmDatabase {
  public:
    // The sqlite database at file.path; error says why it cannot be read.
    static std::unique_ptr<RpmDatabase> open(const Root& root, const RpmDatabaseFile& file,
                                             std::string& error);

    // The installed packages of this name, or those that provide it.
    std::vector<RpmPackage> named(std::string_view name);
    std::vector<RpmPackage> providing(std::string_view capability);
    // Every installed package, at most max, in the database's order.
    std::vector<RpmPackage> all(std::size_t max);

    // Headers that could not be read, "path: what".
    std::vector<std::string> problems;

  private:
    std::vector<RpmPackage> lookUp(const char* sql, std::string_view key);

    std::unique_ptr<ReadOnlySqlite> m_sqlite;
    std::string m_path;
};

} // namespace syslevel
