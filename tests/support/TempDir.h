#pragma once
// A fresh scratch folder, removed with all it holds when the object goes. GoogleTest-free, so the
// benchmarks use it too.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace TestSupport {

class TempDir {
public:
    // prefix names the owner in the folder's name; base is made first if missing.
    explicit TempDir(const std::string& prefix,
                     const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::filesystem::create_directories(base);
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace TestSupport
