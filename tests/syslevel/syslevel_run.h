// Runs the syslevel command as a child process and collects what it writes.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the command with its three standard streams redirected to files in a new temporary
// directory, waits for it, then reads the files into a Run and deletes the directory. Files are
// used where pipes could fill up and block the child while the parent waits.
struct Run {
    std::string out, err;
    int status = -1;
};

struct RunOptions {
    const char* stdoutPath = nullptr; // replaces the standard output file
    rlim_t addressSpace = 0;
    std::string input = {};                    // standard input
    std::vector<std::string> environment = {}; // NAME=value, the whole environment
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline Run runSyslevel(std::vector<std::string> args, const RunOptions& options = {}) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test programs apart, the counter the runs within one.
    static int runs = 0;
    auto dir = fs::temp_directory_path() /
               ("syslevel-run-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    fs::create_directories(dir);
    auto outPath = options.stdoutPath ? fs::path(options.stdoutPath) : dir / "out";
    auto errPath = dir / "err";
    auto inPath = dir / "in";
    std::ofstream(inPath, std::ios::binary) << options.input;
    args.insert(args.begin(), SYSLEVEL_BINARY);
    // These pointers lead into the strings of args, which must not change until the exec.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    auto environment = options.environment;
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // The limit is set in the child alone and stays in force across the exec.
        if (options.addressSpace) {
            rlimit limit{options.addressSpace, options.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.environment.empty())
            execv(argv[0], argv.data());
        else
            execve(argv[0], argv.data(), envp.data());
        // Reached only if the exec failed; _exit leaves the parent's copied buffers and exit
        // handlers alone.
        _exit(127);
    }
    Run run;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status can be.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!options.stdoutPath)
        run.out = slurp(outPath);
    run.err = slurp(errPath);
    fs::remove_all(dir);
    return run;
}
