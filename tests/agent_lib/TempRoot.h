// A scratch platform root for one test: a mkdtemp folder with helpers to lay
// out files in it; removed with everything inside when the test ends.
#ifndef TESTS_AGENT_LIB_TEMPROOT_H
#define TESTS_AGENT_LIB_TEMPROOT_H

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempRoot {
public:
    TempRoot()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "agtlib.XXXXXX").string();
        if (mkdtemp(tmpl.data()) != nullptr)
            dir_ = tmpl;
    }
    ~TempRoot()
    {
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    const std::string &path() const { return dir_; }

    // Writes `text` to root + plain, creating folders; mode as given.
    void write(const std::string &plain, const std::string &text, mode_t mode = 0644) const
    {
        std::filesystem::path p = dir_ + plain;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        chmod(p.c_str(), mode);
    }

private:
    std::string dir_;
};

#endif
