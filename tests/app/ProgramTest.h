#pragma once
// The base of a test of the whole program: a scratch data folder of its own, and the built-in data
// folder pointed at the program's copy for the test's length (and given back after it).

#include "assets/AssetsUtility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace AppTesting {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("zv_" + std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        saved = Modules::AssetsUtility::BuiltinDataFolder();
        Modules::AssetsUtility::SetBuiltinDataFolder(std::filesystem::path(ZV_PROGRAM_DATA) / "masterdata");
    }
    void TearDown() override {
        Modules::AssetsUtility::SetBuiltinDataFolder(saved);
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::filesystem::path saved;
};

}  // namespace AppTesting
