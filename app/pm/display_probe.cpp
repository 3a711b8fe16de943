#include "display_probe.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace pm {
namespace {

// How long a display server may take to answer the connection.
constexpr int kAnswerSeconds = 5;

// Ends each failure message; the leading semicolon lets it follow any clause.
const char* const kElsewhere = "; quindle-report shows the same data in a terminal";

// A variable that is set but empty counts as unset. The pointer refers to the environment itself,
// so it must not be freed, or kept across a change to the environment.
const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Silent stands for a timeout alone. Refused also covers local failures, such as a socket path
// that is too long.
enum class Answer { Yes, Refused, Silent };

// The X server must complete the connection set-up, the same connection the
// toolkit would open, a named host (a stale ssh -X) among them. A server that
// takes the connection and never answers (a stopped one) holds the attempt;
// it is left to itself and the probe gives up.
Answer x11Answer(const char* display) {
    // The thread may outlive this function after a timeout, so it shares ownership of the promise
    // and takes its own copy of the display name.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = result->get_future();
    std::thread([name = std::string(display), result] {
        // xcb_connect reports failure through the object it returns, hence the separate error
        // check. The result is set before the disconnect, so the waiting side does not wait for
        // the teardown.
        xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
        result->set_value(connection && xcb_connection_has_error(connection) == 0);
        xcb_disconnect(connection);
    }).detach();
    // A future made from a promise does not block in its destructor, as one from std::async would,
    // so this return really leaves the stuck thread behind.
    if (answered.wait_for(std::chrono::seconds(kAnswerSeconds)) != std::future_status::ready)
        return Answer::Silent;
    return answered.get() ? Answer::Yes : Answer::Refused;
}

// Whether the compositor last asked offers to draw the decorations of a
// window (the xdg-decoration protocol), where the toolkit asks it to.
bool compositorDecorates = false;

constexpr std::uint32_t kDisplayObject = 1, kRegistryObject = 2, kCallbackObject = 3;
// At most this much of the compositor's answer is read.
constexpr std::size_t kMostAnswer = 1 << 16;

std::uint32_t word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The interface named by the wl_registry.global event from at to end (its
// header, then the global's name, the interface as a counted string and
// the version), or empty.
std::string globalInterface(const std::string& bytes, std::size_t at, std::size_t end) {
    constexpr std::size_t kText = 16; // after the header, the name and the length
    if (end - at < kText)
        return {};
    const std::uint32_t length = word(bytes, at + 12);
    if (length == 0 || length > end - at - kText)
        return {};
    return std::string(bytes.data() + at + kText, length - 1);
}

// Reads the compositor's events until the sync's callback is done: true
// when it came. Each event is its object, its size and opcode, its
// arguments.
bool readGlobals(int fd, std::chrono::steady_clock::time_point deadline,
                 std::vector<std::string>& interfaces) {
    std::string bytes;
    std::size_t at = 0;
    for (;;) {
        while (bytes.size() - at >= 8) {
            const std::uint32_t object = word(bytes, at), sizeAndOpcode = word(bytes, at + 4);
            const std::size_t size = sizeAndOpcode >> 16;
            if (size < 8 || size % 4)
                return false;
            if (bytes.size() - at < size)
                break;
            if (object == kCallbackObject && (sizeAndOpcode & 0xFFFF) == 0)
                return true;
            if (object == kRegistryObject && (sizeAndOpcode & 0xFFFF) == 0)
                interfaces.push_back(globalInterface(bytes, at, at + size));
            at += size;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (bytes.size() >= kMostAnswer || left.count() <= 0 ||
            ::poll(&ready, 1, int(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        bytes.append(chunk, std::size_t(got));
    }
}

// A Wayland compositor must take the connection and answer: the probe asks
// for its registry (wl_display.get_registry, object 1, opcode 1, new
// registry 2) and a sync (opcode 0, new callback 3), and reads the globals
// it offers up to the sync's end.
Answer waylandAnswer(const std::string& path) {
    compositorDecorates = false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return Answer::Refused;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Answer::Refused;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    Answer answer = Answer::Refused;
    const std::uint32_t requests[6] = {kDisplayObject, 12u << 16 | 1, kRegistryObject,
                                       kDisplayObject, 12u << 16,     kCallbackObject};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::send(fd, requests, sizeof requests, MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof requests)) {
        pollfd reply{fd, POLLIN, 0};
        const int ready = ::poll(&reply, 1, kAnswerSeconds * 1000);
        answer = ready == 0                 ? Answer::Silent
                 : (reply.revents & POLLIN) ? Answer::Yes
                                            : Answer::Refused;
        std::vector<std::string> interfaces;
        if (answer == Answer::Yes && readGlobals(fd, deadline, interfaces))
            compositorDecorates = std::find(interfaces.begin(), interfaces.end(),
                                            "zxdg_decoration_manager_v1") != interfaces.end();
    }
    ::close(fd);
    return answer;
}

// An absolute name is used as it stands, any other is joined to XDG_RUNTIME_DIR. An empty result
// means that directory is not known. The name must not be null.
std::string waylandPath(const char* display) {
    if (display[0] == '/')
        return display;
    const char* runtime = variable("XDG_RUNTIME_DIR");
    return runtime ? std::string(runtime) + "/" + display : std::string();
}

std::string problemOf(Answer answer, const std::string& what) {
    if (answer == Answer::Yes)
        return {};
    if (answer == Answer::Silent)
        return what + " does not answer within " + std::to_string(kAnswerSeconds) + " seconds" +
               kElsewhere;
    return "cannot open " + what + kElsewhere;
}

std::string x11Problem() {
    const char* display = variable("DISPLAY");
    if (!display)
        return std::string("no display: DISPLAY is not set") + kElsewhere;
    return problemOf(x11Answer(display), std::string("the X display ") + display);
}

std::string waylandProblem() {
    const char* display = variable("WAYLAND_DISPLAY");
    // QT_QPA_PLATFORM can lead here with WAYLAND_DISPLAY unset; the Wayland client library then
    // falls back to the same name.
    const std::string path = waylandPath(display ? display : "wayland-0");
    if (path.empty())
        return std::string("no Wayland display: XDG_RUNTIME_DIR is not set") + kElsewhere;
    return problemOf(waylandAnswer(path), "the Wayland display " + path);
}

// Whether a platform plugin of that name is installed where the toolkit
// looks for one.
bool platformInstalled(const QString& name) {
    // QT_QPA_PLATFORM_PLUGIN_PATH names the plugin directories themselves, while entries of
    // QT_PLUGIN_PATH are their parents: "/a:/b" there adds /a/platforms and /b/platforms.
    QStringList directories;
    if (const char* own = variable("QT_QPA_PLATFORM_PLUGIN_PATH"))
        directories += QString::fromLocal8Bit(own).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (const char* paths = variable("QT_PLUGIN_PATH"))
        for (const QString& path :
             QString::fromLocal8Bit(paths).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            directories += path + QStringLiteral("/platforms");
    directories += QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    for (const QString& directory : directories) {
        for (const QString& file :
             QDir(directory).entryList({QStringLiteral("*.so")}, QDir::Files)) {
            // Reading the metadata does not load the plugin, so none of its code runs. A library
            // without metadata gives an empty key list and is passed over.
            const QJsonObject meta = QPluginLoader(directory + QLatin1Char('/') + file).metaData();
            for (const auto key : meta.value(QStringLiteral("MetaData"))
                                      .toObject()
                                      .value(QStringLiteral("Keys"))
                                      .toArray())
                if (key.toString().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

// The problem of one platform named in QT_QPA_PLATFORM ("name:options").
std::string platformProblem(const QString& entry) {
    const QString name = entry.section(QLatin1Char(':'), 0, 0);
    if (!platformInstalled(name))
        return "QT_QPA_PLATFORM names " + name.toStdString() +
               ", which is no installed display platform; unset it to use DISPLAY or "
               "WAYLAND_DISPLAY" +
               kElsewhere;
    if (name == QStringLiteral("xcb"))
        return x11Problem();
    // The prefix also takes in variants such as wayland-egl.
    if (name.startsWith(QStringLiteral("wayland")))
        return waylandProblem();
    return {};
}

} // namespace

bool compositorDrawsDecorations() {
    return compositorDecorates;
}

std::string displayProblem() {
    const char* platform = variable("QT_QPA_PLATFORM");
    if (!platform) {
        // The toolkit's own choice: X11 where DISPLAY answers, else Wayland.
        const bool x11 = variable("DISPLAY"), wayland = variable("WAYLAND_DISPLAY");
        if (!x11 && !wayland)
            return std::string("no display: DISPLAY and WAYLAND_DISPLAY are not set") + kElsewhere;
        std::string x11Reason = x11 ? x11Problem() : std::string();
        if (x11 && x11Reason.empty())
            return {};
        if (wayland) {
            std::string waylandReason =
                platformInstalled(QStringLiteral("wayland"))
                    ? waylandProblem()
                    : std::string("no display: Qt's Wayland platform (package qt6-wayland) is not "
                                  "installed") +
                          kElsewhere;
            if (waylandReason.empty() || !x11)
                return waylandReason;
        }
        return x11Reason;
    }
    // The toolkit takes the first of a list ("wayland;xcb") that starts; it
    // would wait without end on one before it that does not answer, so the
    // list it gets starts at the first that answers.
    std::string first;
    const QStringList entries =
        QString::fromLocal8Bit(platform).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        std::string problem = platformProblem(entries[i]);
        if (problem.empty()) {
            if (i > 0)
                ::setenv("QT_QPA_PLATFORM",
                         entries.mid(i).join(QLatin1Char(';')).toLocal8Bit().constData(), 1);
            return {};
        }
        if (first.empty())
            first = problem;
    }
    return first.empty() ? std::string("QT_QPA_PLATFORM names no platform") + kElsewhere : first;
}

} // namespace pm
