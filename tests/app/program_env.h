// Runs each test of the program in a fresh temporary current directory with
// the fixture syslevel command first on PATH.
#pragma once

#include <gtest/gtest.h>

#include <string>

class ProgramEnv : public ::testing::Test {
  public:
    bool reportFileExists() const;

  protected:
    void SetUp() override;
    void TearDown() override;

    // The report the fixture command writes: a file of tests/fixtures/app,
    // or "" for a command that writes nothing.
    void useReport(const std::string& name);
    std::string fixture(const std::string& name) const;

    std::string workDir;

  private:
    std::string oldDir;
    std::string oldPath;
};
