// The display check's Wayland answer: the globals a compositor offers tell
// whether it draws windows' decorations itself. A compositor of the test's
// own, on a socket in a fresh folder, answers as the fixture says.
#include "display_probe.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

void put(std::string& bytes, std::uint32_t value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// An event: its object, its size and opcode, its arguments.
std::string event(std::uint32_t object, std::uint32_t opcode, const std::string& arguments) {
    std::string bytes;
    put(bytes, object);
    put(bytes, std::uint32_t(8 + arguments.size()) << 16 | opcode);
    return bytes + arguments;
}

// wl_registry.global to the registry (object 2): name, interface, version.
std::string global(std::uint32_t name, const std::string& interface) {
    std::string arguments;
    put(arguments, name);
    put(arguments, std::uint32_t(interface.size() + 1));
    arguments += interface;
    arguments.append(4 - interface.size() % 4, '\0');
    put(arguments, 1);
    return event(2, 0, arguments);
}

// The sync's callback (object 3) is done.
std::string done() {
    std::string serial;
    put(serial, 7);
    return event(3, 0, serial);
}

class Compositor {
  public:
    explicit Compositor(std::string answer) {
        char folder[] = "/tmp/pm-probe-XXXXXX";
        dir_ = ::mkdtemp(folder);
        path_ = dir_ + "/wayland-test";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int client = ::accept(listener_, nullptr, nullptr);
            char requests[24];
            if (client >= 0 && ::recv(client, requests, sizeof requests, MSG_WAITALL) == 24)
                ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            if (client >= 0)
                ::close(client);
        });
    }
    ~Compositor() {
        thread_.join();
        ::close(listener_);
        std::filesystem::remove_all(dir_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string dir_, path_;
    int listener_ = -1;
    std::thread thread_;
};

struct Offer {
    const char* name;
    std::string answer;
    bool decorates;
};

void PrintTo(const Offer& offer, std::ostream* out) {
    *out << offer.name;
}

class WaylandProbe : public ::testing::TestWithParam<Offer> {};

TEST_P(WaylandProbe, DecorationsOfTheCompositorAsItsGlobalsSay) {
    const Compositor compositor(GetParam().answer);
    const char* before = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = before ? before : "";
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::setenv("WAYLAND_DISPLAY", compositor.path().c_str(), 1);
    EXPECT_EQ(pm::displayProblem(), "");
    EXPECT_EQ(pm::compositorDrawsDecorations(), GetParam().decorates);
    ::unsetenv("WAYLAND_DISPLAY");
    if (before)
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

INSTANTIATE_TEST_SUITE_P(
    Globals, WaylandProbe,
    ::testing::Values(
        Offer{"weston", global(1, "wl_compositor") + global(2, "xdg_wm_base") + done(), false},
        Offer{"kwin", global(1, "wl_compositor") + global(9, "zxdg_decoration_manager_v1") + done(),
              true},
        // Offered after the sync's end: not read.
        Offer{"late", global(1, "wl_compositor") + done() + global(9, "zxdg_decoration_manager_v1"),
              false},
        // A name longer than its event: no interface.
        Offer{"cut", event(2, 0, std::string("\1\0\0\0\100\0\0\0zxdg", 12)) + done(), false},
        // The connection ends before the sync's end.
        Offer{"unfinished", global(9, "zxdg_decoration_manager_v1"), false}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
