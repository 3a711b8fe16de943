// The components people look for on a desktop, on a root the real dpkg
// made: the desktop environment in use first, the graphics stack, the
// session type on the windowing blocks, and never more than 33 blocks.
#include "dpkg_root.h"
#include "sources.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace syslevel;

namespace {

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DpkgRoot::available())
            GTEST_SKIP() << "dpkg and dpkg-deb are needed";
        system.write("etc/os-release", "NAME=Desk\nVERSION_ID=1\n");
        std::vector<TinyPackage> packages{
            {"gnome-shell", "43.9-0+deb12u2", false, "", "amd64", {}},
            {"plasma-workspace", "4:5.27.5-2+deb12u2", false, "", "amd64", {}},
            {"libgl1-mesa-dri", "22.3.6-1+deb12u1", false, "mesa", "amd64", {}},
            {"xwayland", "2:22.1.9-1", false, "", "amd64", {}},
            {"dpkg", "1.21.22", true, "", "amd64", {}},
        };
        for (int i = 1; i <= 40; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "pkg-%02d", i);
            packages.push_back({name, "1." + std::to_string(i), true, "", "all", {}});
        }
        ASSERT_TRUE(system.install(packages));
    }

    std::vector<Entry> entries(const Session& session) {
        Messages messages;
        auto found = collectEntries(Root(system.root()), messages, session);
        EXPECT_EQ(messages.back(), "41 essential packages; the first 28 by name are reported");
        return found;
    }

    static std::vector<std::string> types(const std::vector<Entry>& entries) {
        std::vector<std::string> found;
        for (auto& entry : entries)
            found.push_back(entry.package + " " + entry.type);
        return found;
    }

    DpkgRoot system;
};

} // namespace

TEST_F(Desktop, TheDesktopInUseComesFirst) {
    auto kde = entries({"KDE", "wayland"});
    ASSERT_EQ(kde.size(), kMaxBlocks);
    auto all = types(kde);
    std::vector<std::string> front(all.begin() + 1, all.begin() + 6);
    EXPECT_EQ(front, (std::vector<std::string>{"xwayland WS", "plasma-workspace DE",
                                               "gnome-shell DE", "libgl1-mesa-dri GR", "dpkg EP"}));
    auto block = formatBlock(kde[1]);
    EXPECT_TRUE(block.find("\nxwayland 2:22.1.9-1, Wayland session in use, the xwayland") !=
                std::string::npos)
        << block;
    // The tab names the package, the status line its source.
    EXPECT_NE(formatBlock(kde[4]).find("\nlibgl1-mesa-dri 22.3.6-1+deb12u1, source mesa, "),
              std::string::npos)
        << formatBlock(kde[4]);
    EXPECT_NE(formatBlock(kde[4]).find(", graphics-driver-stack libgl1-mesa-dri\n"),
              std::string::npos)
        << formatBlock(kde[4]);

    // Budgie's session names GNOME behind itself; "ubuntu:GNOME" names it second.
    for (const char* desktops : {"GNOME", "ubuntu:GNOME", "Budgie:GNOME"}) {
        auto gnome = entries({desktops, "x11"});
        EXPECT_EQ(gnome[2].package, "gnome-shell") << desktops;
        EXPECT_EQ(gnome[3].package, "plasma-workspace") << desktops;
        EXPECT_NE(formatBlock(gnome[1]).find(", X11 session in use, "), std::string::npos);
    }

    // Outside a graphical session the name line says nothing of one.
    auto none = entries({});
    EXPECT_EQ(formatBlock(none[1]).find("session"), std::string::npos) << formatBlock(none[1]);
    EXPECT_EQ(none[2].package, "gnome-shell");
}

// The init system is what runs as process 1 on the running system; in a
// container whose process 1 is none, the installed one says so. Below a
// root (no process 1 known), what is installed.
TEST(InitSystem, WhatRunsAsProcessOne) {
    if (!DpkgRoot::available())
        GTEST_SKIP() << "dpkg and dpkg-deb are needed";
    DpkgRoot system;
    system.write("etc/os-release", "NAME=Init\nVERSION_ID=1\n");
    ASSERT_TRUE(system.install({{"systemd", "252.38-1~deb12u1", false, "", "amd64", {}},
                                {"systemd-sysv", "252.38-1~deb12u1", false, "systemd", "amd64", {}},
                                {"sysvinit-core", "3.06-4", false, "sysvinit", "amd64", {}},
                                {"dpkg", "1.21.22", true, "", "amd64", {}}}));
    struct Case {
        const char* processOne;
        const char* package;
        const char* note;
    };
    const Case cases[] = {
        {"", "systemd", ""},
        {"systemd", "systemd", ""},
        {"init", "sysvinit-core", "source sysvinit"},
        {"sleep", "systemd", "installed, not running: process 1 is sleep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processOne);
        Messages messages;
        Session session;
        session.processOne = c.processOne;
        auto entries = collectEntries(Root(system.root()), messages, session);
        std::vector<const Entry*> inits;
        for (auto& entry : entries)
            if (entry.type == "IN")
                inits.push_back(&entry);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0]->package, c.package);
        EXPECT_EQ(inits[0]->note, c.note);
        EXPECT_EQ(entries[1].type, "IN") << "the init system stands where it always does";
    }
}

// The running system's process 1 is named as the kernel names it, without
// the line feed that ends /proc/1/comm, so that systemd reads as systemd.
TEST(InitSystem, ProcessOneOfTheRunningSystem) {
    std::ifstream comm("/proc/1/comm");
    std::string name;
    if (!std::getline(comm, name))
        GTEST_SKIP() << "/proc/1/comm cannot be read";
    EXPECT_EQ(currentSession().processOne, name);
}
