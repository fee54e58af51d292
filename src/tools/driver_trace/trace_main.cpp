// qvttrc: prints a driver or firmware trace dump, or a firmware log, as text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "trace_filemaps.h"
#include "trace_input.h"
#include "trace_printer.h"

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    const qvttrc::TraceFileMaps maps;

    if (argc != 2) {
        std::cout << "Usage: qvttrc  \"trace file name\"\n"
                  << "trace: require a trace file\n";
        return 1;
    }
    const char *name = argv[1];
    if (std::strstr(name, "help") != nullptr) {
        std::cout << "Usage: qvttrc \"trace file name\"\n";
        return 1;
    }
    // Opened without waiting (a FIFO would block until a writer came) and
    // checked on the descriptor itself: only a regular file has a size to
    // read a dump or a log by.
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        std::cout << "qvttrc: unable to open trace file: " << name << "\n";
        return 1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::cout << "qvttrc: not a regular file: " << name << "\n";
        close(fd);
        return 1;
    }
    qvttrc::FdTraceInput input(fd);
    qvttrc::print_trace_file(input, maps, std::cout, std::cerr);
    std::cout.flush();
    return 0;
}
