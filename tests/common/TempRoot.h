// A fresh temporary directory for a test, removed with everything in it when
// the test is done: a scratch tree or a platform root for the library.
#ifndef QVT_TEST_TEMP_ROOT_H
#define QVT_TEST_TEMP_ROOT_H

#include <sys/types.h>

#include <string>

namespace qvttest {

class TempRoot {
public:
    // Makes /tmp/<prefix>XXXXXX; aborts the test program when it cannot.
    explicit TempRoot(const std::string &prefix = "qvt-test-");
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;

    const std::string &root() const { return root_; }
    // The host path of `relative` (a path inside the root, with or without a
    // leading '/').
    std::string path(const std::string &relative) const;
    // Writes `text` to `relative`, creating missing folders; false on failure.
    bool write(const std::string &relative, const std::string &text, mode_t mode = 0644) const;
    // Creates the folder `relative` and its parents; false on failure.
    bool mkdirs(const std::string &relative) const;
    // The whole file at `relative`; empty when it cannot be read.
    std::string read(const std::string &relative) const;

private:
    std::string root_;
};

}  // namespace qvttest

#endif
