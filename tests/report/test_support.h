// Helpers for the report tests: temporary directories, files, and running
// code or programs with their output streams captured byte for byte.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "report.h"

#include <gtest/gtest.h>

// Names each case of a parameterised test by its name member.
struct CaseName {
    template <class T> std::string operator()(const testing::TestParamInfo<T>& param) const {
        return param.param.name;
    }
};

// A private temporary directory, removed with its contents at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
  public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

  private:
    int saved_;
};

// Keeps an entry of dir from being removed: the immutable attribute on
// target (dir itself, or the entry) for root, whom modes do not stop, a
// read-only dir for anyone else. Undone when it goes, so dir can go too.
class Unremovable {
  public:
    Unremovable(const std::string& dir, const std::string& target);
    ~Unremovable();
    Unremovable(const Unremovable&) = delete;
    Unremovable& operator=(const Unremovable&) = delete;

    bool made() const { return made_; }
    // The library's text for the error a removal then meets.
    const std::string& reason() const { return reason_; }

  private:
    bool setImmutable(bool on);

    std::string dir_, target_, reason_;
    bool made_ = false;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct Captured {
    int status = -1; // exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs body in a forked child whose current directory is dir and whose
// standard output and error go to files; returns what it wrote.
Captured runInChild(const std::string& dir, const std::function<int()>& body);

// Runs a program with argv in dir; env, when given, is its whole environment.
Captured runProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::vector<std::string>* env = nullptr);

// A table read from report text by the reader's stream entry.
struct ReadTable {
    Component table[kComponentSlots]{};
    uint16_t count = 0;
};
ReadTable readReportText(const std::string& text);
void readReportInto(const std::string& text, Component* table, uint16_t* count);

// Report text of one block, each line ended by a line feed.
std::string block(const std::vector<std::string>& lines);
