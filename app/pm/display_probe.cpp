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

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

namespace pm {
namespace {

// How long a display server may take to answer the connection.
constexpr int kAnswerSeconds = 5;

const char* const kElsewhere = "; quindle-report shows the same data in a terminal";

const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

enum class Answer { Yes, Refused, Silent };

// The X server must complete the connection set-up, the same connection the
// toolkit would open, a named host (a stale ssh -X) among them. A server that
// takes the connection and never answers (a stopped one) holds the attempt;
// it is left to itself and the probe gives up.
Answer x11Answer(const char* display) {
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = result->get_future();
    std::thread([name = std::string(display), result] {
        xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
        result->set_value(connection && xcb_connection_has_error(connection) == 0);
        xcb_disconnect(connection);
    }).detach();
    if (answered.wait_for(std::chrono::seconds(kAnswerSeconds)) != std::future_status::ready)
        return Answer::Silent;
    return answered.get() ? Answer::Yes : Answer::Refused;
}

// A Wayland compositor must take the connection and answer a sync request
// (wl_display.sync, object 1, opcode 0, new callback 2).
Answer waylandAnswer(const std::string& path) {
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
    const std::uint32_t sync[3] = {1, 12u << 16, 2};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::send(fd, sync, sizeof sync, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof sync)) {
        pollfd reply{fd, POLLIN, 0};
        const int ready = ::poll(&reply, 1, kAnswerSeconds * 1000);
        answer = ready == 0                 ? Answer::Silent
                 : (reply.revents & POLLIN) ? Answer::Yes
                                            : Answer::Refused;
    }
    ::close(fd);
    return answer;
}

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
    const std::string path = waylandPath(display ? display : "wayland-0");
    if (path.empty())
        return std::string("no Wayland display: XDG_RUNTIME_DIR is not set") + kElsewhere;
    return problemOf(waylandAnswer(path), "the Wayland display " + path);
}

// Whether a platform plugin of that name is installed where the toolkit
// looks for one.
bool platformInstalled(const QString& name) {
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
    if (name.startsWith(QStringLiteral("wayland")))
        return waylandProblem();
    return {};
}

} // namespace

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
