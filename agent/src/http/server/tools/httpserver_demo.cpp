// A stand-alone static file server built on the embedded HTTP server, for trying the server
// with curl or openssl s_client and for tests and benchmarks.
//
//   httpserver_demo [-c configuration] [-r document-directory] [-p port] [-b address]
//
// The configuration file uses the daemon's format. -r, -p and -b override it; -p 0 binds a
// free port. The port actually bound is printed as "Listening on port N".
#include "httpserver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void usage(const char *program)
{
    fprintf(stderr, "Usage: %s [-c configuration] [-r document-directory] [-p port] [-b address]\n",
            program);
    exit(1);
}

}  // namespace

int main(int argc, char **argv)
{
    const char *configuration = nullptr;
    const char *root = nullptr;
    const char *port = nullptr;
    const char *address = "0.0.0.0";
    for (int i = 1; i < argc; i++) {
        if (i + 1 >= argc)
            usage(argv[0]);
        if (strcmp(argv[i], "-c") == 0)
            configuration = argv[++i];
        else if (strcmp(argv[i], "-r") == 0)
            root = argv[++i];
        else if (strcmp(argv[i], "-p") == 0)
            port = argv[++i];
        else if (strcmp(argv[i], "-b") == 0)
            address = argv[++i];
        else
            usage(argv[0]);
    }

    signal(SIGPIPE, SIG_IGN);
    MIMETypeInit();
    static TServer srv;
    ServerCreate(&srv, "HTTPServer", 80, "../htdocs", nullptr, address);
    if (configuration && !ConfReadServerFile(configuration, &srv))
        TraceExit("Can't read configuration file '%s'", configuration);
    if (root) {
        free(srv.filespath);
        srv.filespath = strdup(root);
    }
    if (port) {
        int32 number;
        if (!ConfReadInt(port, &number, 0, 65535))
            usage(argv[0]);
        srv.port = uint16(number);
        srv.secureport = uint16(number);
    }
    ServerInit(&srv);
    printf("Listening on port %u (%s)\n", unsigned(ServerBoundPort(&srv)),
           srv.secure ? "https" : "http");
    fflush(stdout);
    ServerRunOnDemand(&srv);
    return 0;
}
