// qvttrc: prints a driver or firmware trace dump, or a firmware log, as text.
#include <fcntl.h>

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
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::cout << "qvttrc: unable to open trace file: " << name << "\n";
        return 1;
    }
    qvttrc::FdTraceInput input(fd);
    qvttrc::print_trace_file(input, maps, std::cout, std::cerr);
    std::cout.flush();
    return 0;
}
