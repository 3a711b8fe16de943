// syslevel: writes a report of the system's installed components, one block
// of seven lines per component, for the Quindle report reader; or their
// full facts as a snapshot; or what changed since a snapshot.
#include "logged_changes.h"
#include "snapshot.h"
#include "sources.h"
#include "terminal_text.h"
#include "version_order.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

using namespace syslevel;

// Goes to standard output for --help and to standard error after a usage error. The exit statuses
// it promises for --since are the ones writeChanges and writeLoggedChanges return, so change them
// together.
static constexpr const char* kUsage =
    "Usage: syslevel [--json] [--root DIR]\n"
    "       syslevel --since SNAPSHOT [--json] [--root DIR | NOW]\n"
    "       syslevel --since DATE|AGE [--json] [--root DIR]\n"
    "Writes a report of the installed system components to standard output:\n"
    "the operating system release, the kernel, the C library, the init system,\n"
    "the windowing system, the desktop environment, the graphics stack, the\n"
    "toolkit and the essential or base packages of dpkg, rpm or pacman (only\n"
    "the C library where there is no package database).\n"
    "\n"
    "  --json            the full facts instead: one JSON object per component,\n"
    "                    then one per other package the package system knows\n"
    "  --since SNAPSHOT  what changed since SNAPSHOT (a saved --json): on this\n"
    "                    system, below --root, or in the snapshot NOW; '-' is\n"
    "                    standard input. Exit status 0: nothing changed, 1:\n"
    "                    something did, 2: trouble\n"
    "  --since DATE|AGE  what the package manager's own logs record since then:\n"
    "                    2026-12-25, '2026-12-25 10:00', 7d, 12h, 2w\n"
    "  --root DIR        report on the system whose files lie below DIR\n"
    "  --help            show this help\n"
    "  --version         show the version\n";

// since holds a path, "-", a date or an age as typed; writeChanges decides which. now is set only
// when since was given before it.
struct Options {
    bool json = false;
    std::optional<std::string> root, since, now;
};

// Returns 2, so that a mistyped command is not taken for the 1 that means "something changed"
// under --since.
static int usageError(const std::string& message) {
    std::fprintf(stderr, "syslevel: %s\n%s", messageText(message).c_str(), kUsage);
    return 2;
}

// Messages go to standard error, so that a report, snapshot or list of changes on standard output
// stays free of them.
static void tell(const std::string& message) {
    std::fprintf(stderr, "syslevel: %s\n", messageText(message).c_str());
}

// Success only means that stdio took the bytes. Some may still be buffered, so callers also check
// flushed() before they report success.
static bool put(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

static bool flushed() {
    return std::fflush(stdout) == 0;
}

// The options, or the exit status of a run that ends here.
static std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options options;
    // Arguments act in order: --help or --version ends the run at once, before later arguments are
    // looked at.
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return flushed() ? 0 : 1;
        }
        if (argument == "--version") {
            std::puts("syslevel (Quindle) " QUINDLE_VERSION);
            return flushed() ? 0 : 1;
        }
        // The forms with a separate value require a next argument. A trailing "--root" or
        // "--since" fails that test and falls through to its own message further down, so those
        // branches must stay after these.
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--root" && i + 1 < argc) {
            options.root = argv[++i];
        } else if (argument.starts_with("--root=")) {
            options.root = std::string(argument.substr(7));
        } else if (argument == "--since" && i + 1 < argc) {
            options.since = argv[++i];
        } else if (argument.starts_with("--since=")) {
            options.since = std::string(argument.substr(8));
        } else if (argument == "--root") {
            return usageError("--root needs a directory");
        } else if (argument == "--since") {
            // The one positional argument, NOW, is accepted only once and only after --since; in
            // any other place it is reported as unknown.
            return usageError("--since needs a snapshot");
        } else if (options.since && !options.now &&
                   (argument == "-" || !argument.starts_with("-"))) {
            options.now = std::string(argument);
        } else {
            return usageError("unknown argument '" + std::string(argument) + "'");
        }
    }
    // Conflicts are checked after the loop because the options may come in different orders.
    if (options.root && options.now)
        return usageError("--root and a snapshot NOW exclude each other");
    if (options.since && options.since->empty())
        return usageError("--since needs a snapshot");
    // Standard input can be read to its end only once, so the second snapshot would find nothing
    // left.
    if (options.since && options.now && *options.since == "-" && *options.now == "-")
        return usageError("only one snapshot can come from standard input");
    if (options.root) {
        struct stat info;
        if (options.root->empty())
            return usageError("--root needs a directory");
        // Checking the directory here turns a mistyped --root into a usage error instead of a
        // report on an empty system. stat follows symbolic links, so a link to a directory is
        // accepted.
        if (stat(options.root->c_str(), &info) != 0)
            return usageError(*options.root + ": " + std::strerror(errno));
        if (!S_ISDIR(info.st_mode))
            return usageError(*options.root + ": " + std::strerror(ENOTDIR));
    }
    return options;
}

// The report's entries; with others, every other package goes there.
static std::vector<Entry> readSystem(const Options& options, std::vector<Entry>* others = nullptr) {
    Root root = options.root ? Root(*options.root) : Root();
    Messages messages;
    // The session belongs to whoever runs the program, so it says nothing about a system below
    // another root; that one gets an empty Session.
    auto entries = collectEntries(root, messages,
                                  root.isRunningSystem() ? currentSession() : Session{}, others);
    for (auto& message : messages)
        tell(message);
    if (auto cut = cutShortLine(messages); !cut.empty())
        tell(cut);
    return entries;
}

static int writeReport(const Options& options) {
    std::string report;
    for (auto& entry : readSystem(options))
        report += formatBlock(entry);
    // A terminal shows the report in its own character set; a file or a
    // pipe gets it as it stands, in code page 437.
    if (isatty(STDOUT_FILENO)) {
        // A C program starts in the "C" locale; this adopts the user's character set and so has to
        // come before the conversion.
        std::setlocale(LC_CTYPE, "");
        report = terminal_text::fromCp437(report);
    }
    if (!put(report) || !flushed()) {
        tell(std::string("cannot write the report: ") + std::strerror(errno));
        return 1;
    }
    return 0;
}

// Builds the whole text before writing any of it. Components of the report are numbered from 1 in
// their order, while the other packages all carry 0.
static int writeSnapshot(const Options& options) {
    std::vector<Entry> others;
    auto entries = readSystem(options, &others);
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += snapshotLine(entries[i], i + 1) + '\n';
    for (auto& entry : others)
        text += snapshotLine(entry, 0) + '\n';
    if (!put(text) || !flushed()) {
        tell(std::string("cannot write the snapshot: ") + std::strerror(errno));
        return 1;
    }
    // Tested after the output, so lines for other packages are still written, but the run ends
    // with status 1.
    if (entries.empty()) {
        tell("no component could be read");
        return 1;
    }
    return 0;
}

// A snapshot is read whole; one larger than this is none of syslevel's.
static constexpr std::size_t kMaxSnapshotBytes = 64 << 20;

static Snapshot loadSnapshot(const std::string& path) {
    Snapshot snapshot;
    // Standard input is duplicated so that the close at the end applies to the copy in both cases.
    int fd = path == "-" ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    // A failed open skips fstat, so errno still belongs to the call that failed.
    if (fd < 0 || fstat(fd, &info) != 0) {
        snapshot.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        snapshot.error = std::strerror(EISDIR);
    } else {
        std::string text;
        char buffer[1 << 16];
        for (;;) {
            auto got = read(fd, buffer, sizeof buffer);
            // A signal that interrupts the read is no failure; the same read is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                snapshot.error = std::strerror(errno);
                break;
            }
            if (got == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
            // The size is tested after each append, so the text can pass the limit by at most one
            // buffer of 65536 bytes before reading stops.
            if (text.size() > kMaxSnapshotBytes) {
                snapshot.error = "larger than 64 MiB: not a syslevel snapshot";
                break;
            }
        }
        // The assignment replaces the whole snapshot, error included, so it must not run after a
        // failed read. An error from readSnapshot itself gets the path put before it below, like
        // the others.
        if (snapshot.error.empty())
            snapshot = readSnapshot(text);
    }
    if (fd >= 0)
        close(fd);
    if (!snapshot.error.empty())
        snapshot.error = (path == "-" ? "standard input" : path) + ": " + snapshot.error;
    return snapshot;
}

// The terminal's width when standard output is one, else $COLUMNS; 0 for any.
static std::size_t outputWidth() {
    winsize size{};
    // A terminal may answer with 0 columns when it does not know its size; then COLUMNS is asked
    // as well.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    const char* columns = std::getenv("COLUMNS");
    // strtoul gives 0 for text that is no number and a huge value for "-1"; both end as 0, as does
    // 10000 or more, while "120" gives 120.
    auto width = columns ? std::strtoul(columns, nullptr, 10) : 0;
    return width > 0 && width < 10000 ? width : 0;
}

// Where rpm's levels could not be ordered for want of librpmio, why.
static void tellWhyRpmIsUnordered(const std::vector<Change>& changes) {
    // The first rpm change without an order is enough: the reason is the same for the others, so
    // it is told at most once.
    for (auto& change : changes)
        if (change.change == "changed" && change.after && change.after->family == Family::Rpm) {
            if (auto why = rpmVersionOrderError(); !why.empty())
                tell(why + ": rpm's levels are not ordered, each that differs is \"changed\"");
            return;
        }
}

// No changes give an empty text in both forms, so nothing is printed and the exit status alone
// carries the answer.
static std::string changesText(const Options& options, const std::vector<Change>& changes) {
    std::string text;
    if (options.json) {
        for (auto& change : changes)
            text += changeLine(change) + '\n';
    } else if (!changes.empty()) {
        text = changeTable(changes, outputWidth());
    }
    return text;
}

// What the package system's logs hold since a time.
static int writeLoggedChanges(const Options& options, const std::string& since) {
    // parseOptions cannot make this check, because only writeChanges finds out that the --since
    // text is a time and not a file.
    if (options.now)
        return usageError("a date or age is compared with the system's logs, not with a snapshot");
    Root root = options.root ? Root(*options.root) : Root();
    auto logged = loggedChanges(root, since);
    for (auto& message : logged.messages)
        tell(message);
    if (auto cut = cutShortLine(logged.messages); !cut.empty())
        tell(cut);
    // Without this test an unreadable log would look like a period without changes and end with
    // status 0.
    if (!logged.anyLog) {
        tell(std::string("no log of ") + familyName(logged.family) + "'s changes could be read");
        return 2;
    }
    if (!put(changesText(options, logged.changes)) || !flushed()) {
        tell(std::string("cannot write the changes: ") + std::strerror(errno));
        return 2;
    }
    return logged.changes.empty() ? 0 : 1;
}

static int writeChanges(const Options& options) {
    struct stat info;
    // An existing file wins over a time, so a snapshot named "7d" is read as a snapshot. Text that
    // is neither a file nor a time goes on to loadSnapshot, which reports why it cannot be opened.
    if (*options.since != "-" && stat(options.since->c_str(), &info) != 0)
        if (auto since = sinceTime(*options.since, std::time(nullptr)))
            return writeLoggedChanges(options, *since);
    auto before = loadSnapshot(*options.since);
    if (!before.error.empty()) {
        tell(before.error);
        return 2;
    }
    std::vector<Component> after;
    if (options.now) {
        auto now = loadSnapshot(*options.now);
        if (!now.error.empty()) {
            tell(now.error);
            return 2;
        }
        after = std::move(now.components);
    } else {
        std::vector<Entry> others;
        // readSystem fills others while it makes the entries, so the second loop must follow this
        // one.
        for (auto& entry : readSystem(options, &others))
            after.push_back(componentOf(entry));
        for (auto& entry : others)
            after.push_back(componentOf(entry, false));
        // A system that yields nothing is trouble; compared anyway, it would look as if every
        // component had been removed.
        if (after.empty()) {
            tell("no component could be read");
            return 2;
        }
    }
    // A mismatch is only told; the comparison goes on regardless.
    if (auto note = familyMismatch(before.components, after); !note.empty())
        tell(note);
    auto changes = changesBetween(before.components, after);
    tellWhyRpmIsUnordered(changes);
    if (!put(changesText(options, changes)) || !flushed()) {
        tell(std::string("cannot write the changes: ") + std::strerror(errno));
        return 2;
    }
    return changes.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    // setvbuf has to come before any other use of stdout. With line buffering a write can already
    // fail inside put, which is why put and flushed are both checked.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto parsed = parseOptions(argc, argv);
    if (auto* status = std::get_if<int>(&parsed))
        return *status;
    const auto& options = std::get<Options>(parsed);
    // --since is decided first; --json then only selects the form of the changes, in changesText.
    if (options.since)
        return writeChanges(options);
    return options.json ? writeSnapshot(options) : writeReport(options);
}
