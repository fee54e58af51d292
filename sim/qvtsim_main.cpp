// qvtsim: lays out and controls simulated platform roots.
//
//   qvtsim init    --root DIR [--topology FILE]
//   qvtsim list    --root DIR                 discover through the simulator and print
//   qvtsim force   --root DIR --code C (--status N [--count N] | --errno N)
//   qvtsim unforce --root DIR
//   qvtsim delay   --root DIR --ms N
//   qvtsim driver  --root DIR --name qvt|rzn (--absent | --present)
//   qvtsim journal --root DIR [--clear | --flush]   print, clear, or write out the waiting lines
//   qvtsim event   --root DIR --hex BYTES     one netlink message to every listener
//   qvtsim event   --root DIR --fn PCI --category C --event E [--set FIELD=VALUE]...
//                  [--queue APP] [--sender PID] [--vendor ID]
//                  one driver event of a function: to every listener, or
//                  into the function's queue for application APP
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_port_ioc.h"
#include "qvtl_status.h"
#include "qvt_ids.h"
#include "sim_control.h"
#include "sim_events.h"
#include "sim_journal_buffer.h"
#include "sim_store.h"
#include "sim_topology.h"

namespace {

int usage()
{
    fprintf(stderr,
            "usage: qvtsim init --root DIR [--topology FILE]\n"
            "       qvtsim list --root DIR\n"
            "       qvtsim force --root DIR --code CODE (--status N [--count N] | --errno N)\n"
            "       qvtsim unforce --root DIR\n"
            "       qvtsim delay --root DIR --ms N\n"
            "       qvtsim driver --root DIR --name qvt|rzn (--absent | --present)\n"
            "       qvtsim journal --root DIR [--clear | --flush]\n"
            "       qvtsim event --root DIR --hex BYTES\n"
            "       qvtsim event --root DIR --fn PCI --category C --event E\n"
            "                    [--set FIELD=VALUE]... [--queue APP] [--sender PID]\n"
            "                    [--vendor ID]\n");
    return 2;
}

// The simulator library beside this program.
std::string library_path()
{
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "libqvtsim.so";
    exe[n] = '\0';
    std::string dir(exe);
    return dir.substr(0, dir.rfind('/')) + "/libqvtsim.so";
}

std::string wwn_text(wwn_t w)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&w);
    char s[32];
    snprintf(s, sizeof s, "%02X:%02X:%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4],
             b[5], b[6], b[7]);
    return s;
}

std::string mac_text(const mac_t &m)
{
    char s[24];
    snprintf(s, sizeof s, "%02X:%02X:%02X:%02X:%02X:%02X", m.mac[0], m.mac[1], m.mac[2], m.mac[3],
             m.mac[4], m.mac[5]);
    return s;
}

void print_ioc(const qvtl_t *h)
{
    const char *type = h->ioc_type == QVT_IOC_TYPE_FC     ? "FC"
                       : h->ioc_type == QVT_IOC_TYPE_FCoE ? "FCoE"
                                                          : "ETH";
    printf("      ioc %d %-4s pci %s instance %d dev %s name %s", h->id, type, h->ioc_hwpath,
           h->instance, h->devpath, h->port_name);
    if (h->ioc_type != QVT_IOC_TYPE_LL)
        printf(" pwwn %s", wwn_text(h->pwwn).c_str());
    if (h->ioc_type != QVT_IOC_TYPE_FC)
        printf(" mac %s", mac_text(h->mac).c_str());
    if (h->ioc_type == QVT_IOC_TYPE_LL)
        printf(" if %s", h->eth_name);
    printf("\n");
}

// Whether root holds a state document that the simulator can read, of the
// shape it writes; says what is wrong on standard error when not.
bool readable_state(const std::string &root)
{
    const std::string path = qvtsim::state_path(root);
    std::string text, err;
    Json::Value state;
    if (!qvtsim::read_file(path, text)) {
        fprintf(stderr, "qvtsim: %s is not a simulated root: cannot read %s: %s\n", root.c_str(),
                path.c_str(), strerror(errno));
        return false;
    }
    if (!qvtsim::parse_json(text, state, &err)) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
            err.pop_back();
        fprintf(stderr, "qvtsim: %s is not valid JSON: %s\n", path.c_str(), err.c_str());
        return false;
    }
    // A document of another shape would list as a host without adapters, or
    // make a change throw half way.
    if (!qvtsim::state_has_shape(state, err)) {
        fprintf(stderr, "qvtsim: %s %s\n", path.c_str(), err.c_str());
        return false;
    }
    return true;
}

// Whether the command `verb` reads the state document.
bool reads_state(const std::string &verb, const std::map<std::string, std::string> &opt)
{
    return verb == "list" || verb == "force" || verb == "unforce" || verb == "delay" ||
           verb == "driver" || (verb == "event" && opt.count("fn") != 0);
}

int list(const std::string &root)
{
    if (qvtl_platform_select(root.c_str(), library_path().c_str()) != 0) {
        fprintf(stderr, "qvtsim: %s is not a simulated root\n", root.c_str());
        return 1;
    }
    int n = qvtl_adapter_scan();
    printf("adapters: %d\n", n);
    if (n == 0)
        printf("last status: %u %s\n", (unsigned)qvtl_get_last_error(),
               qvtl_status_to_string(qvtl_get_last_error()));
    for (int i = 1; i <= n; i++) {
        qvtl_adapter_t *a = qvtl_adapter_get_by_idx(i);
        printf("adapter %d serial %s name %s type %s pci %s ports %d\n", a->id, a->serial_num,
               a->name, a->adapter_type, a->adapter_hwpath, a->port_count);
        for (int p = 0; p < a->port_count; p++) {
            qvtl_port_t *port = qvtl_adapter_get_port(a, p);
            if (!port)
                continue;
            printf("   port %d iocs %d\n", port->id, port->ioc_count);
            for (int k = 0; k < port->ioc_count; k++)
                print_ioc(qvtl_port_get_ioc(port, k));
        }
    }
    qvtl_adapter_free();
    return 0;
}

// A number option; false when present but not a whole number.
bool number_option(const std::map<std::string, std::string> &opt, const char *name,
                   unsigned long long &out)
{
    auto it = opt.find(name);
    if (it == opt.end())
        return true;
    char *end = nullptr;
    errno = 0;
    out = strtoull(it->second.c_str(), &end, 0);
    return !it->second.empty() && *end == '\0' && errno == 0;
}

// path from the working directory, when it is relative: processes that use
// the root later may run elsewhere.
std::string absolute_path(const std::string &path)
{
    if (path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return path;
    return std::string(cwd) + "/" + path;
}

// One driver event of a function, built from the topology.
int driver_event(const std::string &root, const std::map<std::string, std::string> &opt,
                 const std::vector<std::string> &sets)
{
    unsigned long long category = 0, event = 0, app = 0, sender = 0, vendor = QVT_NL_VENDOR_ID;
    if (!opt.count("category") || !opt.count("event") ||
        !number_option(opt, "category", category) || !number_option(opt, "event", event) ||
        !number_option(opt, "queue", app) || !number_option(opt, "sender", sender) ||
        !number_option(opt, "vendor", vendor))
        return usage();
    Json::Value state;
    qvtsim::Store store(root);
    if (!store.snapshot(state)) {
        fprintf(stderr, "qvtsim: %s is not a simulated root\n", root.c_str());
        return 1;
    }
    qvt_aen_entry_t entry;
    std::string err;
    if (!qvtsim::build_event(state, opt.at("fn"), (uint32_t)category, (int32_t)event, sets, entry,
                             err)) {
        fprintf(stderr, "qvtsim: %s\n", err.c_str());
        return 1;
    }
    if (opt.count("queue")) {
        if (!qvtsim::queue_event(root, opt.at("fn"), (uint32_t)app, entry)) {
            fprintf(stderr, "qvtsim: cannot queue the event\n");
            return 1;
        }
        printf("queued for application %llu\n", app);
        return 0;
    }
    printf("delivered to %d listeners\n",
           qvtsim::send_event(root, qvtsim::event_message(entry, vendor), (uint32_t)sender));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    std::string verb = argv[1];
    std::map<std::string, std::string> opt;
    std::vector<std::string> sets;  // every --set, in order
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0)
            return usage();
        bool flag = (i + 1 >= argc) || std::string(argv[i + 1]).rfind("--", 0) == 0;
        opt[a.substr(2)] = flag ? "1" : argv[++i];
        if (a == "--set")
            sets.push_back(opt["set"]);
    }
    if (!opt.count("root") || opt["root"].empty())
        return usage();
    const std::string root = absolute_path(opt["root"]);
    if (reads_state(verb, opt) && !readable_state(root))
        return 1;
    bool ok = true;
    if (verb == "init") {
        std::string topology = qvtsim::default_topology();
        if (opt.count("topology") && !qvtsim::read_file(opt["topology"], topology)) {
            fprintf(stderr, "qvtsim: cannot read %s\n", opt["topology"].c_str());
            return 1;
        }
        std::string err;
        if (!qvtsim::make_dirs(root) || !qvtsim::init_root(root, topology, err)) {
            fprintf(stderr, "qvtsim: %s\n", err.c_str());
            return 1;
        }
    } else if (verb == "list") {
        return list(root);
    } else if (verb == "force" && opt.count("code")) {
        uint32_t code = (uint32_t)strtoul(opt["code"].c_str(), nullptr, 0);
        if (opt.count("status"))
            ok = qvtsim::force_status_times(
                root, code, (uint32_t)strtoul(opt["status"].c_str(), nullptr, 0),
                opt.count("count") ? (unsigned)atoi(opt["count"].c_str()) : 0);
        else if (opt.count("errno"))
            ok = qvtsim::force_errno(root, code, atoi(opt["errno"].c_str()));
        else
            return usage();
    } else if (verb == "unforce") {
        ok = qvtsim::clear_forced(root);
    } else if (verb == "delay" && opt.count("ms")) {
        ok = qvtsim::set_delay_ms(root, (unsigned)atoi(opt["ms"].c_str()));
    } else if (verb == "driver" && opt.count("name") &&
               (opt.count("absent") || opt.count("present"))) {
        ok = qvtsim::set_driver_absent(root, opt["name"], opt.count("absent") > 0);
    } else if (verb == "event" && opt.count("fn")) {
        return driver_event(root, opt, sets);
    } else if (verb == "event" && opt.count("hex")) {
        const std::string &hex = opt["hex"];
        std::vector<uint8_t> msg;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            msg.push_back((uint8_t)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        if (msg.empty() || hex.size() % 2)
            return usage();
        printf("delivered to %d listeners\n", qvtsim::send_event(root, msg));
    } else if (verb == "journal" && opt.count("clear")) {
        qvtsim::clear_journal(root);
    } else if (verb == "journal" && opt.count("flush")) {
        // For readers of the files themselves: every command answered so far.
        ok = access(qvtsim::state_path(root).c_str(), F_OK) == 0;
        if (ok && !qvtsim::flush_journal(root)) {
            fprintf(stderr, "qvtsim: cannot write the journal of %s: %s\n", root.c_str(),
                    strerror(errno));
            return 1;
        }
    } else if (verb == "journal") {
        for (const auto &e : qvtsim::read_journal(root))
            printf("%d %s %s request 0x%08X code 0x%08X status %u errno %d\n", e.pid,
                   e.transport.c_str(), e.node.c_str(), e.request, e.code, e.status, e.err);
    } else {
        return usage();
    }
    if (!ok) {
        fprintf(stderr, "qvtsim: %s is not a simulated root\n", root.c_str());
        return 1;
    }
    return 0;
}
