// A system root whose dpkg database and log are dpkg's own: tiny packages
// built with dpkg-deb and installed, upgraded, downgraded and removed by
// the real dpkg in a temporary directory, removed again at the end.
#pragma once

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Gives tests a throwaway system root whose package database is filled by running dpkg on it. A
// TinyPackage describes a package; build() lays it out as a tree and has dpkg-deb pack it, and
// install() hands the resulting .deb files to one dpkg call. dpkg() points each call at the same
// root and log, and run() starts the program and waits for its exit status. All state lives in one
// temporary directory that lasts as long as the DpkgRoot.
struct TinyPackage {
    std::string name, version;
    bool essential = false;
    std::string source; // the Source field; none when empty
    std::string architecture = "all";
    std::vector<std::pair<std::string, std::string>> files; // path below the root, text
    std::string postinst = {}; // a shell script's body; none when empty
    std::string triggers = {}; // the triggers control file; none when empty
};

class DpkgRoot {
  public:
    DpkgRoot() {
        char name[] = "/tmp/syslevel-dpkg-XXXXXX";
        m_dir = mkdtemp(name);
        for (auto folder : {"root/var/lib/dpkg/info", "root/var/lib/dpkg/updates",
                            "root/var/lib/dpkg/triggers", "root/var/log", "root/etc", "debs"})
            std::filesystem::create_directories(m_dir / folder);
        // dpkg expects its status file to exist; an empty one stands for a root with no package
        // installed.
        write("var/lib/dpkg/status", "");
        write("var/lib/dpkg/available", "");
    }
    ~DpkgRoot() { std::filesystem::remove_all(m_dir); }
    // A copy would remove the same directory when it is destroyed, under the object still using
    // it.
    DpkgRoot(const DpkgRoot&) = delete;
    DpkgRoot& operator=(const DpkgRoot&) = delete;

    static bool available() {
        return std::system("command -v dpkg >/dev/null && command -v dpkg-deb >/dev/null") == 0;
    }

    std::string root() const { return (m_dir / "root").string(); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // A file of the root that no package owns (os-release, say).
    void write(const std::string& path, const std::string& text) {
        // path has to be relative: joining one that starts with a slash would drop m_dir / "root"
        // from the result.
        auto at = m_dir / "root" / path;
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << text;
    }

    // The .deb of a package, built once.
    std::string build(const TinyPackage& package) {
        auto tree = m_dir / ("tree-" + package.name + "-" + package.version);
        std::filesystem::create_directories(tree / "DEBIAN");
        std::ofstream control(tree / "DEBIAN/control");
        control << "Package: " << package.name << "\nVersion: " << package.version
                << "\nArchitecture: " << package.architecture
                << "\nMaintainer: Quindle tests <tests@example.org>\n";
        if (package.essential)
            control << "Essential: yes\n";
        if (!package.source.empty())
            control << "Source: " << package.source << "\n";
        control << "Description: the " << package.name << " test package\n";
        // dpkg-deb reads this file from another process, so the buffered fields have to be written
        // out first. The unnamed streams below close at the end of their statement.
        control.close();
        if (!package.postinst.empty()) {
            std::ofstream(tree / "DEBIAN/postinst") << "#!/bin/sh\n" << package.postinst << "\n";
            // dpkg-deb refuses a maintainer script that is not executable, and a newly written
            // file has no execute bit, so the mode becomes 0755.
            std::filesystem::permissions(
                tree / "DEBIAN/postinst",
                std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
        }
        if (!package.triggers.empty())
            std::ofstream(tree / "DEBIAN/triggers") << package.triggers << "\n";
        for (auto& [path, text] : package.files) {
            auto at = tree / path;
            std::filesystem::create_directories(at.parent_path());
            std::ofstream(at, std::ios::binary) << text;
        }
        auto deb = (m_dir / "debs" / (package.name + "_" + package.version + ".deb")).string();
        run({"dpkg-deb", "--root-owner-group", "-b", tree.string(), deb});
        std::filesystem::remove_all(tree);
        return deb;
    }

    // dpkg on the root, its log in the root's var/log/dpkg.log; true when it succeeded.
    bool dpkg(std::vector<std::string> args) {
        // --force-script-chrootless runs maintainer scripts without a chroot, so the root needs no
        // shell of its own; --force-not-root lets an ordinary user do all this, and
        // --force-downgrade accepts a version older than the installed one.
        std::vector<std::string> command{"dpkg",
                                         "--root=" + root(),
                                         "--log=" + root() + "/var/log/dpkg.log",
                                         "--force-script-chrootless",
                                         "--force-not-root",
                                         "--force-downgrade"};
        command.insert(command.end(), args.begin(), args.end());
        return run(command);
    }
    bool install(const std::vector<TinyPackage>& packages) {
        std::vector<std::string> args{"-i"};
        for (auto& package : packages)
            args.push_back(build(package));
        return dpkg(args);
    }
    bool remove(const std::string& name) {
        return dpkg({"--force-remove-essential", "--purge", name});
    }

  private:
    // argv holds pointers into the strings of command, so command has to stay alive and unchanged
    // until execvp has run.
    static bool run(std::vector<std::string> command) {
        std::vector<char*> argv;
        for (auto& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execvp(argv[0], argv.data());
            // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
            // inherited from the test process, and 127 makes run() return false.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::filesystem::path m_dir;
};
