#pragma once
// A private scratch folder for one test, removed with its contents at the end.

#include <filesystem>
#include <string>
#include <vector>

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

std::string read_whole_file(const std::string& path);
// Every Gerber and drill file of the shared test data (fails the test when there is none).
std::vector<std::string> gerber_and_drill_test_files();
