// Topology to state, and the tree of a simulated platform root.
#include "sim_topology.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "qvt_defs.h"
#include "qvt_ids.h"
#include "qvt_ioc_records.h"
#include "sim_control.h"
#include "sim_defaults.h"
#include "sim_flash.h"
#include "sim_host_tools.h"
#include "sim_shared.h"
#include "sim_store.h"
#include "sim_trace.h"
#include "sim_views.h"
#include "handlers/sim_scsi_devices.h"

// Turns topology JSON into the simulator's state document and writes a directory tree that stands
// for that state. init_root drives the sequence: parse the text, let topology_to_state check it
// and fill in what is missing, let lay_out make the directories and files, then add host tools,
// flash contents, shared counters and the state file. The order matters at the end, where the
// generation is bumped after the new state file is in place. state_has_shape stands apart from
// that path and checks an existing document's outer structure. Failures come back as false with a
// text in `err`.
extern const char qvtsim_default_topology[];  // generated from topology/default.json

namespace qvtsim {

namespace {

// Creates or truncates the file, so laying out the same root again replaces old contents. A short
// write counts as failure; empty content passes, since writing 0 bytes returns 0.
bool touch(const std::string &path, const std::string &content = "")
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, content.data(), content.size()) == (ssize_t)content.size();
    ::close(fd);
    return ok;
}

// Builds the tree through two lambdas that share `ok`. After the first failure they do nothing
// more, so the loops below need no check per call and the single test at the end reports the
// outcome.
bool lay_out(const std::string &root, const Json::Value &state, std::string &err)
{
    bool ok = true;
    auto dir = [&](const std::string &p) { ok = ok && make_dirs(root + p); };
    auto file = [&](const std::string &p, const std::string &content = "") {
        ok = ok && touch(root + p, content);
    };
    dir("/etc");
    // The host's release files the agent reads ("release_files": path ->
    // text), paths inside /etc.
    const Json::Value &releases = state["release_files"];
    // Refuses a path that could land outside the root's /etc: "/etc/os-release" passes,
    // "/usr/lib/os-release" fails the prefix test and "/etc/../x" fails on "/..". Just /etc itself
    // is made above, so a path through a further subdirectory needs that directory to exist
    // already.
    for (const std::string &path : releases.getMemberNames()) {
        if (path.compare(0, 5, "/etc/") != 0 || path.find("/..") != std::string::npos ||
            !releases[path].isString()) {
            err = "release file " + path + " is not a text under /etc";
            return false;
        }
        file(path, releases[path].asString());
    }
    dir("/lib/firmware");
    dir("/dev/bsg");
    dir("/sys/bus/pci/drivers");
    dir("/sys/kernel/debug");
    dir("/sys/class/fc_host");
    dir("/sys/class/scsi_host");
    dir("/sys/class/fc_vports");
    bool any_fc = false, any_eth = false;
    for (const Json::Value &fn : state["functions"]) {
        std::string pci = fn["pci"].asString(), drv = fn["driver"].asString();
        int host = fn["host"].asInt();
        std::string fdir = "/sys/bus/pci/drivers/" + drv + "/" + pci;
        dir(fdir);
        dir("/sys/kernel/debug/" + drv + "/pci_dev:" + pci);
        const std::string debugfs = "/sys/kernel/debug/" + drv + "/pci_dev:" + pci + "/";
        // Trace files hold their rings from the start, so that a copy taken
        // without the simulator (cp, the trace decoder) reads as a trace.
        file(debugfs + "drvtrc", trace_ring(TraceFile::driver, drv == "rzn", 0, false));
        file(debugfs + "fwtrc", trace_ring(TraceFile::firmware, drv == "rzn", 0, false));
        file(debugfs + "fwsave", trace_ring(TraceFile::firmware_saved, drv == "rzn", 0, false));
        file(debugfs + "regrd");
        file(debugfs + "regwr");
        // The view decides by driver, not by type, so an fcoe function (driver "qvt") takes this
        // branch as well as an fc one.
        if (FunctionView(fn).is_fc_side()) {
            any_fc = true;
            // Without a SCSI host there is no number to name fc_host, vport or rport entries by.
            // any_fc is already set, so the driver's own device nodes are still made.
            if (host < 0)
                continue;
            std::string h = "host" + std::to_string(host);
            dir(fdir + "/" + h);
            std::string fch = "/sys/class/fc_host/" + h;
            dir(fch);
            std::string pw = fn["pwwn"].asString(), nw = fn["nwwn"].asString();
            // The WWNs lose their colons to match the sysfs form: "10:00:00:05" at the start of a
            // name becomes "0x10000005".
            pw.erase(std::remove(pw.begin(), pw.end(), ':'), pw.end());
            nw.erase(std::remove(nw.begin(), nw.end(), ':'), nw.end());
            file(fch + "/port_name", "0x" + pw + "\n");
            file(fch + "/node_name", "0x" + nw + "\n");
            file(fch + "/max_npiv_vports", "16\n");
            // Virtual ports the topology starts with ("vports": port and node
            // WWN as 16 hex digits, "number", optional "roles").
            const Json::Value &vports = fn["vports"];
            // The directory name joins host and port number: host 3 with number 2 gives
            // "vport-3:0-2". With no "vports" member the size is 0, so the loop is skipped and
            // npiv_vports_inuse reads 0.
            for (Json::ArrayIndex v = 0; v < vports.size(); v++) {
                std::string vdir = "/sys/class/fc_vports/vport-" + std::to_string(host) + ":0-" +
                                   std::to_string(vports[v]["number"].asUInt());
                dir(vdir);
                file(vdir + "/port_name", "0x" + vports[v]["pwwn"].asString() + "\n");
                file(vdir + "/node_name", "0x" + vports[v]["nwwn"].asString() + "\n");
                file(vdir + "/symbolic_name", vports[v]["symbolic_name"].asString());
            }
            file(fch + "/npiv_vports_inuse", std::to_string(vports.size()) + "\n");
            file(fch + "/vport_create");
            file(fch + "/vport_delete");
            dir("/sys/class/scsi_host/" + h);
            file("/sys/class/scsi_host/" + h + "/scan");
            // Remote ports have nodes of their own for ELS and CT frames: bsg
            // nodes, or character nodes beside a function on the FC driver's
            // own device.
            std::string node = fn["node"].asString();
            std::string rport_dir = node == "chr" ? "/dev/" : "/dev/bsg/";
            // A remote port is named by its place in the array, so two of them on host 3 become
            // rport-3:0-0 and rport-3:0-1. Reordering "rports" changes which node belongs to which
            // port.
            for (Json::ArrayIndex r = 0; r < fn["rports"].size(); r++)
                file(rport_dir + "rport-" + std::to_string(host) + ":0-" + std::to_string(r));
            if (node == "bsg")
                file("/dev/bsg/fc_host" + std::to_string(host));
            else if (node == "fc_host")
                file("/dev/fc_host" + std::to_string(host));
        } else {
            any_eth = true;
            dir(fdir + "/net/" + fn["eth_name"].asString());
        }
    }
    // Both drivers get bind and unbind files even when no function uses them, whereas the device
    // nodes below depend on a function of that kind being present.
    for (const char *drv : {"qvt", "rzn"}) {
        dir(std::string("/sys/bus/pci/drivers/") + drv);
        file(std::string("/sys/bus/pci/drivers/") + drv + "/bind");
        file(std::string("/sys/bus/pci/drivers/") + drv + "/unbind");
    }
    if (any_fc) {
        file("/dev/qvt");
        file("/dev/qvtipfc");
    }
    if (any_eth)
        file("/dev/rzn");
    ok = ok && lay_out_scsi_devices(root, state, -1);
    if (!ok)
        err = std::string("cannot lay out the tree: ") + strerror(errno);
    return ok;
}

}  // namespace

const char *default_topology()
{
    return ::qvtsim_default_topology;
}

// Fills `state` as it goes, so after a false return it holds a partial document that must not be
// used. Functions move from their adapters into one flat list and point back through "adapter",
// the adapter's array index.
bool topology_to_state(const Json::Value &topology, Json::Value &state, std::string &err)
{
    state = Json::Value(Json::objectValue);
    state["version"] = 2;
    state["hostname"] = topology.get("hostname", "qvtsim-host");
    if (topology["release_files"].isObject())
        state["release_files"] = topology["release_files"];
    const Json::Value none;
    // A topology may set control values too ("control": {"journal_max": 65536}).
    state["control"] =
        topology["control"].isObject() ? topology["control"] : Json::Value(Json::objectValue);
    apply_defaults(Scope::control, state["control"], DefaultContext{none, none, 0, 0, false, 0});
    state["adapters"] = Json::Value(Json::arrayValue);
    state["functions"] = Json::Value(Json::arrayValue);

    const Json::Value &ads = topology["adapters"];
    if (!ads.isArray()) {
        err = "topology has no \"adapters\" array";
        return false;
    }
    // Holds the PCI addresses across adapters, so a repeat is caught even when it sits on another
    // adapter.
    std::set<std::string> seen;
    // These counters run over the whole topology and do not restart at each adapter, which keeps
    // instance numbers unique within a driver.
    unsigned fc_inst = 0, eth_inst = 0, eth_names = 0;
    for (Json::ArrayIndex ai = 0; ai < ads.size(); ai++) {
        Json::Value ad = ads[ai];
        // Copied before the member is removed, because the adapter entry stored in the state
        // carries no functions of its own.
        const Json::Value fns = ad["functions"];
        ad.removeMember("functions");
        std::string serial = ad.get("serial", "").asString();
        if (serial.empty() || serial.size() > 11 || !ad["pci"].isString()) {
            err = "adapter " + std::to_string(ai) +
                  " needs a serial (at most 11 characters) and a pci path";
            return false;
        }
        bool fc_only = true;
        std::set<unsigned> ports;
        // This pass must finish before any defaults are applied, since they depend on the adapter
        // as a whole. Functions on ports 0, 0 and 1 give a port count of 2; one fcoe or eth
        // function clears fc_only.
        for (const Json::Value &fn : fns) {
            if (fn["type"].asString() != "fc")
                fc_only = false;
            ports.insert(fn["port"].asUInt());
        }
        apply_defaults(Scope::adapter, ad,
                       DefaultContext{ad, fns, ai, 0, fc_only, (unsigned)ports.size()});

        std::set<unsigned> first_of_port;
        for (Json::ArrayIndex fi = 0; fi < fns.size(); fi++) {
            Json::Value fn = fns[fi];
            std::string type = fn.get("type", "").asString();
            std::string pci = fn.get("pci", "").asString();
            // The insert runs last, so an address enters `seen` after its type and text have
            // passed. Its `second` is false for an address already there.
            if ((type != "fc" && type != "fcoe" && type != "eth") || pci.empty() ||
                !seen.insert(pci).second) {
                err = "function " + std::to_string(fi) + " of adapter " + std::to_string(ai) +
                      " needs a type (fc, fcoe, eth) and a unique pci address";
                return false;
            }
            bool eth = type == "eth";
            fn["adapter"] = ai;
            fn["driver"] = eth ? "rzn" : "qvt";
            // The first function on a port gets 1 and later ones get 0: ports 0, 0, 1 give 1, 0,
            // 1. A value given in the topology is kept.
            if (!fn.isMember("def_fn"))
                fn["def_fn"] = first_of_port.insert(fn["port"].asUInt()).second ? 1u : 0u;
            if (eth) {
                if (!fn["eth_name"].isString())
                    fn["eth_name"] = "qvteth" + std::to_string(eth_names);
                // Counts named functions too, so a generated name follows the function's position:
                // if the first Ethernet function brings its own name, the second is still qvteth1.
                eth_names++;
                fn["instance"] = eth_inst++;
                fn["host"] = -1;
            } else {
                if (!fn["pwwn"].isString() || !fn["nwwn"].isString()) {
                    err = "FC function " + pci + " needs pwwn and nwwn";
                    return false;
                }
                if (!fn["node"].isString())
                    fn["node"] = "chr";
                if (!fn["rports"].isArray())
                    fn["rports"] = Json::Value(Json::arrayValue);
                // Instance numbers go to functions with a host and are therefore consecutive:
                // hosts 5, none, 6 give instances 0, none, 1. FunctionView::has_instance later
                // relies on the member being absent.
                if (!fn["host"].isNull() && fn["host"].asInt() >= 0)
                    fn["instance"] = fc_inst++;
                else
                    fn["host"] = -1;  // no SCSI host: the driver gives it no instance
            }
            DefaultContext ctx{ad, fn, ai, fi, fc_only, (unsigned)ports.size()};
            // Runs after driver, host and instance are settled, so the function handed over as
            // context already carries them.
            apply_defaults(Scope::function, fn, ctx);
            Json::Value port = fn.isMember("pport") ? fn["pport"] : Json::Value(Json::objectValue);
            apply_defaults(Scope::port, port, DefaultContext{ad, fn, ai, fi, fc_only, 0});
            fn["pport"] = port;
            state["functions"].append(fn);
        }
        state["adapters"].append(ad);
    }
    // Needs the finished function list, so it cannot move into the loop above.
    state["scsi_devices"] = scsi_devices_of(state);
    if (state["functions"].size() > kMaxFunctions) {
        err = "topology has more than " + std::to_string(kMaxFunctions) + " functions";
        return false;
    }
    return true;
}

// Checks the outer structure and leaves the fields inside each object unexamined. A missing key
// reads as null and fails the array test, while an empty array passes.
bool state_has_shape(const Json::Value &state, std::string &err)
{
    if (!state.isObject()) {
        err = "does not hold a JSON object";
        return false;
    }
    for (const char *key : {"adapters", "functions", "scsi_devices"}) {
        const Json::Value &list = state[key];
        bool ok = list.isArray();
        for (Json::ArrayIndex i = 0; ok && i < list.size(); i++)
            ok = list[i].isObject();
        if (!ok) {
            err = std::string("has no \"") + key + "\" array of objects";
            return false;
        }
    }
    if (!state["control"].isObject()) {
        err = "has no \"control\" object";
        return false;
    }
    return true;
}

// Each step returns at its first failure, leaving what earlier steps have written in place.
bool init_root(const std::string &root, const std::string &topology_text, std::string &err)
{
    Json::Value topology, state;
    std::string perr;
    if (!parse_json(topology_text, topology, &perr)) {
        err = "topology is not valid JSON: " + perr;
        return false;
    }
    if (!topology_to_state(topology, state, err))
        return false;
    if (!make_dirs(state_dir(root))) {
        err = "cannot create " + state_dir(root) + ": " + strerror(errno);
        return false;
    }
    if (!lay_out(root, state, err))
        return false;
    if (!write_host_tools(root)) {
        err = "cannot write the host tools: " + std::string(strerror(errno));
        return false;
    }
    for (Json::ArrayIndex ai = 0; ai < state["adapters"].size(); ai++)
        if (!write_initial_flash(root, state["adapters"][ai], ai)) {
            err = "cannot write the flash contents: " + std::string(strerror(errno));
            return false;
        }
    SharedArea shared;
    if (!shared.map(root)) {
        err = "cannot map the shared counters: " + std::string(strerror(errno));
        return false;
    }
    // Reached once the tree, tools, flash and shared area have succeeded, so a failure in one of
    // those steps returns before the new state is published.
    if (!write_file_atomic(state_path(root), to_json(state))) {
        err = "cannot write the state file: " + std::string(strerror(errno));
        return false;
    }
    // Processes already on this root re-read the new state and journal.
    shared.reset_all();
    // Must follow the state file: a process that reloads on seeing the new generation would
    // otherwise read the old document.
    shared.bump_generation();
    clear_journal(root);
    return true;
}

}  // namespace qvtsim
