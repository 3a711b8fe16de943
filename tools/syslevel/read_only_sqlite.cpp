/*
 * Lets SQLite read a database through an already open descriptor, without opening any path. A
 * small VFS accepts just the name "/fd/N" for descriptors listed in gHandedOver; open() puts the
 * descriptor there, opens the connection by that name and restricts it, and the destructor takes
 * it out again. Queries then run under an authorizer that permits reads and a step counter that
 * ends long ones. The list is shared by all connections and guarded by gOpenLock.
 */
#include "read_only_sqlite.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace syslevel {
namespace {

constexpr const char* kVfsName = "syslevel-descriptor";
// The whole of SQLite's memory in this process.
constexpr sqlite3_int64 kHeapLimit = 64 << 20;

// A database file is named "/fd/N" for the descriptor N that the caller
// handed over; the layer opens nothing else.
struct DescriptorFile {
    // Must stay the first member: SQLite hands out sqlite3_file pointers, which the functions
    // below cast to DescriptorFile.
    sqlite3_file base;
    int fd;
};

int fileClose(sqlite3_file*) {
    return SQLITE_OK; // the descriptor belongs to ReadOnlySqlite
}

// pread takes its own offset and leaves the descriptor's position alone. It may deliver less than
// asked for, hence the loop.
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    int fd = reinterpret_cast<DescriptorFile*>(file)->fd;
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0, want = static_cast<std::size_t>(amount);
    while (done < want) {
        auto got = pread(fd, bytes + done, want - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SQLITE_IOERR_READ;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done < want) {
        // SQLite requires the rest of the buffer to be zeroed on a short read. If 4096 bytes are
        // wanted and the file ends after 1000, the other 3096 are set to 0.
        std::memset(bytes + done, 0, want - done);
        return SQLITE_IOERR_SHORT_READ;
    }
    return SQLITE_OK;
}

int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_READONLY;
}
int fileTruncate(sqlite3_file*, sqlite3_int64) {
    return SQLITE_READONLY;
}
int fileSync(sqlite3_file*, int) {
    return SQLITE_OK;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    struct stat info;
    if (fstat(reinterpret_cast<DescriptorFile*>(file)->fd, &info) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = info.st_size;
    return SQLITE_OK;
}

// Serves as both xLock and xUnlock. No lock is really taken; the database is opened as immutable,
// so SQLite counts on nobody changing it.
int fileLock(sqlite3_file*, int) {
    return SQLITE_OK;
}
int fileCheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}
int fileControl(sqlite3_file*, int, void*) {
    // The answer SQLite expects for a control operation that a VFS does not handle.
    return SQLITE_NOTFOUND;
}
int fileSectorSize(sqlite3_file*) {
    return 4096;
}
int fileDeviceCharacteristics(sqlite3_file*) {
    return SQLITE_IOCAP_IMMUTABLE;
}

const sqlite3_io_methods kMethods = {
    1, // no shared memory: there is no -shm
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileLock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// "/fd/N" as N; -1 for any other name.
int descriptorOf(const char* name) {
    if (!name || std::strncmp(name, "/fd/", 4) != 0)
        return -1;
    long fd = 0;
    const char* digit = name + 4;
    if (!*digit)
        return -1;
    for (; *digit; ++digit) {
        // Tested before the multiplication, so fd is at most 1048576 there and the result at most
        // 10485769, which fits an int.
        if (*digit < '0' || *digit > '9' || fd > 1 << 20)
            return -1;
        fd = fd * 10 + (*digit - '0');
    }
    return static_cast<int>(fd);
}

// The descriptors handed over and not yet closed: the only ones the layer
// opens, so a database cannot name another.
std::mutex gOpenLock;
std::vector<int> gHandedOver;

bool isHandedOver(int fd) {
    std::lock_guard lock(gOpenLock);
    for (int handed : gHandedOver)
        if (handed == fd)
            return true;
    return false;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    // SQLite calls xClose after a failed open if pMethods is set, so it has to be null on the
    // refusing path.
    file->pMethods = nullptr;
    int fd = descriptorOf(name);
    if (!(flags & SQLITE_OPEN_MAIN_DB) || fd < 0 || !isHandedOver(fd))
        return SQLITE_CANTOPEN; // a journal, a -wal, a temporary file: never
    auto* mine = reinterpret_cast<DescriptorFile*>(file);
    mine->fd = fd;
    file->pMethods = &kMethods;
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int) {
    return SQLITE_IOERR_DELETE;
}

int vfsAccess(sqlite3_vfs*, const char*, int, int* result) {
    *result = 0; // nothing beside the database exists
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    // Equal length is refused too, as the terminating zero needs a place. The name is copied
    // unchanged, because descriptorOf has to recognize it later.
    if (static_cast<int>(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

sqlite3_vfs* defaultVfs() {
    // Finds SQLite's own VFS, since ours is registered without becoming the default. Otherwise
    // vfsSleep and vfsCurrentTime would call themselves.
    return sqlite3_vfs_find(nullptr);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    std::memset(out, 0, static_cast<std::size_t>(size));
    return size;
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
    return defaultVfs()->xSleep(defaultVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return defaultVfs()->xCurrentTime(defaultVfs(), now);
}
int vfsGetLastError(sqlite3_vfs*, int, char*) {
    return 0;
}

sqlite3_vfs makeVfs() {
    sqlite3_vfs vfs{};
    vfs.iVersion = 1;
    // SQLite allocates this many bytes per file, which makes room for fd behind the base.
    vfs.szOsFile = static_cast<int>(sizeof(DescriptorFile));
    vfs.mxPathname = 512;
    vfs.zName = kVfsName;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    return vfs;
}
sqlite3_vfs gVfs = makeVfs();

bool registerVfs(std::string& error) {
    // A static local is initialized once, even with several threads, so later calls just repeat
    // the first result. The heap limit is set before the registration and holds for the whole
    // process.
    static int result = [] {
        sqlite3_hard_heap_limit64(kHeapLimit);
        return sqlite3_vfs_register(&gVfs, 0);
    }();
    if (result != SQLITE_OK)
        error = sqlite3_errstr(result);
    return result == SQLITE_OK;
}

// Called by SQLite after every 1000 virtual machine steps, so the number added must match the one
// given to sqlite3_progress_handler. A nonzero result makes the running statement fail with
// SQLITE_INTERRUPT.
int countSteps(void* steps) {
    auto* count = static_cast<long long*>(steps);
    *count += 1000;
    return *count > ReadOnlySqlite::kMaxSteps ? 1 : 0;
}

// Only statements that read: an authorizer refuses the rest.
int onlyReads(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

std::int64_t SqliteRow::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string_view SqliteRow::text(int column) const {
    // The text must be fetched before its size, because the call may convert the value and change
    // its length. The view holds until the next step or a further conversion of the column, so
    // whoever keeps the text must copy it.
    auto* text = sqlite3_column_text(m_statement, column);
    auto size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(size))
                : std::string_view();
}

std::string_view SqliteRow::blob(int column) const {
    auto* bytes = sqlite3_column_blob(m_statement, column);
    auto size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for an empty blob as well as for NULL; isNull tells them apart.
    return bytes ? std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string_view();
}

bool SqliteRow::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// Takes over the file's descriptor. From release() on the object owns it, so each later return of
// nullptr closes it through the destructor.
std::unique_ptr<ReadOnlySqlite> ReadOnlySqlite::open(OpenFile file, std::string& error) {
    if (!file.isOpen()) {
        error = file.error;
        return nullptr;
    }
    if (!registerVfs(error))
        return nullptr;
    std::unique_ptr<ReadOnlySqlite> database(new ReadOnlySqlite);
    database->m_fd = file.release();
    {
        std::lock_guard lock(gOpenLock);
        // Has to happen before sqlite3_open_v2, as vfsOpen refuses a descriptor that is not
        // listed.
        gHandedOver.push_back(database->m_fd);
    }
    auto uri = "file:/fd/" + std::to_string(database->m_fd) + "?immutable=1";
    // SQLITE_OPEN_URI makes SQLite read the "file:" form and its immutable parameter. With NOMUTEX
    // the connection has no lock of its own, so two threads must not use it at once.
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(uri.c_str(), &database->m_db, flags, kVfsName);
    if (rc != SQLITE_OK) {
        // Even a failed open usually leaves a handle that carries the message; the destructor
        // closes it.
        error = database->m_db ? sqlite3_errmsg(database->m_db) : sqlite3_errstr(rc);
        return nullptr;
    }
    auto* db = database->m_db;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValue);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY; PRAGMA cache_size=-2048; PRAGMA mmap_size=0",
                 nullptr, nullptr, nullptr);
    // SQLite keeps the address of m_steps; the object lives on the heap, so moving the unique_ptr
    // does not change it.
    sqlite3_progress_handler(db, 1000, countSteps, &database->m_steps);
    sqlite3_set_authorizer(db, onlyReads, nullptr);
    return database;
}

ReadOnlySqlite::~ReadOnlySqlite() {
    // The connection goes first, as it still refers to the descriptor.
    if (m_db)
        sqlite3_close(m_db);
    if (m_fd >= 0) {
        {
            std::lock_guard lock(gOpenLock);
            // Taken off the list before close: once closed, the number can be given to another
            // file at once, and a late erase could remove that file's entry.
            std::erase(gHandedOver, m_fd);
        }
        close(m_fd);
    }
}

// The first row is enough, so the callback returns false to stop. A failed query also gives false,
// with its reason in error.
bool ReadOnlySqlite::hasTable(std::string_view name) {
    bool found = false;
    query("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?", {name},
          [&](const SqliteRow&) {
              found = true;
              return false;
          });
    return found;
}

// Calls take for each row until it returns false, which counts as success. When the result is
// false, error says why.
bool ReadOnlySqlite::query(const char* sql, const std::vector<std::string_view>& texts,
                           const std::function<bool(const SqliteRow&)>& take) {
    // Each query gets the full allowance of steps.
    m_steps = 0;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return false;
    }
    if (!sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        error = "not a read";
        return false;
    }
    // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, so the views need
    // not outlive the binding.
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].data(),
                          static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
    SqliteRow row(statement);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (!take(row)) {
            rc = SQLITE_DONE;
            break;
        }
    // The message is taken before the statement is finalized, while it still belongs to the failed
    // step.
    if (rc != SQLITE_DONE)
        error = rc == SQLITE_INTERRUPT ? "too much work for one query" : sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

} // namespace syslevel
