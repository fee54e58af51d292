// Adapter settings, the boot-code upload, support data, the driver update and
// the installer status end to end: the real daemon over HTTPS, the real agent
// library and the simulator's default topology (adapter 1 the dual-port FC
// HBA, card type 7162; adapter 2 the converged adapter).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AgentHarness.h"
#include "BootPackageFixture.h"
#include "sim_control.h"

namespace {

// Changes adapters through the daemon and checks the effect by asking it again, by reading the
// simulator's journal or by looking at the files in the run tree. Settings go through call() and
// hba() as JSON-RPC, while packages and archives travel over put() and get(). Each test has a
// daemon and run tree of its own, so renamed adapters or planted files do not reach the next one.
// The driver update can replace or end the daemon's process, so the checks after that step use a
// file or the exit status instead of another request.
const char *const kFcAdapter = "10:00:0A:7E:51:00:01:00";
// Well formed, so calls with it get past the format check (error 52) and fail at the lookup.
const char *const kUnknownAdapter = "10:00:0A:7E:51:99:99:99";
// Journal entries with this code are the ones flashWrites() counts.
const uint32_t kFlashUpdatePart = 0xC0184354u;

class AgentMaintenanceTest : public AgentFixture {
protected:
    void SetUp() override
    {
        // The topology stays empty, which selects the simulator's default; the WWNs and card type
        // used below belong to it.
        AgentOptions options;
        options.library = AgentOptions::Library::Real;
        options.secure = true;
        startAgent(std::move(options));
    }
    // Lets a test write its parameters as JSON text. The text must be valid, since the parser's
    // verdict is not looked at. The whole reply is returned, so the caller can look at "result" or
    // "error".
    Json::Value call(const std::string &method, const std::string &paramsJson)
    {
        Json::Value params;
        Json::Reader().parse(paramsJson, params);
        return agent->rpc(method, params);
    }
    // Asks the daemon anew each time, so the answer shows the state after the last change. Members
    // that are absent come back as null, which reads as "" or false.
    Json::Value hba(const std::string &index)
    {
        Json::Value p(Json::arrayValue);
        p.append(index);
        return agent->rpc("discovery.getHbaByWwn", p)["result"]["hbaData"];
    }
    // The partition types of the flash writes the simulator received.
    std::vector<uint32_t> flashWrites() const
    {
        std::vector<uint32_t> types;
        std::istringstream in(qvtsim::journal_text(agent->path("sim-root")));
        std::string line;
        while (std::getline(in, line)) {
            Json::Value e;
            // Lines that do not parse and entries of other calls are skipped, so the result keeps
            // just the flash writes, in journal order.
            if (!Json::Reader().parse(line, e) || e["code"].asUInt() != kFlashUpdatePart)
                continue;
            std::string hex = e["payload"].asString();
            // The payload is hex text, two characters a byte: byte 8 starts at character 16, and
            // 24 characters cover the word up to byte 11. Just its low byte is converted, so
            // "03000000" gives 3; a type above 255 would need the other bytes too.
            if (hex.size() >= 24)  // type: the little-endian word at byte 8
                types.push_back((uint32_t)std::stoul(hex.substr(16, 2), nullptr, 16));
        }
        return types;
    }
};

TEST_F(AgentMaintenanceTest, AdapterSettings)
{
    const std::string fc = kFcAdapter;
    // The converged adapter has no constant here; its WWN is taken from the second entry of the
    // listing.
    std::string cna = agent
                          ->rpc("discovery.getAllHbasByHost",
                                Json::Value(Json::arrayValue))["result"][1]["hbaData"]["wwn"]
                          .asString();
    // Without a WWN the calls for this adapter below would address nothing, so the test stops
    // here.
    ASSERT_FALSE(cna.empty());

    EXPECT_EQ(
        0, call("configuration.setAlias", R"([{"type": "Node", "wwn": ")" + fc +
                                              R"(", "alias": "renamed-fc"}])")["result"]["status"]
               .asInt());
    EXPECT_EQ("renamed-fc", hba(fc)["alias"].asString());
    // Unlike setAlias, this method takes a list of entries as its first parameter, hence the
    // doubled brackets, and answers with a list that holds a status for the entry.
    Json::Value both = call("configuration.setAliases", R"([[{"type": "CNA", "wwn": ")" + cna +
                                                            R"(", "alias": "renamed-cna"}]])");
    EXPECT_EQ(0, both["result"][0]["status"].asInt()) << both;
    EXPECT_EQ("renamed-cna", hba(cna)["alias"].asString());

    // Calls that must be refused. A malformed WWN gives 52 under either method that gets one here
    // ("10:00:zz", "10:00"), while the other rows give a code of the operation: 1002 for an alias
    // with a semicolon, 1003 and 1006 for an unknown adapter, 1004 for trunking on an adapter
    // named by a MAC.
    const struct {
        const char *method;
        std::string params;
        int code;
        std::string message;  // "" when any
    } refused[] = {
        {"configuration.setAlias", R"([{"type": "Node", "wwn": ")" + fc + R"(", "alias": "a;b"}])",
         1002, ""},
        {"configuration.setAlias", R"([{"type": "Node", "wwn": "10:00:zz", "alias": "a"}])", 52,
         ""},
        {"configuration.setHbaStatus", R"([")" + std::string(kUnknownAdapter) + R"(", true])", 1003,
         "Set status failed for Adapter."},
        {"configuration.setAdapterMode", R"([")" + std::string(kUnknownAdapter) + R"(", "NIC"])",
         1006, std::string("Unable to find the Adapter ") + kUnknownAdapter},
        {"configuration.setFCTrunkingState", R"(["0A:7E:51:00:02:10", true])", 1004, ""},
        {"configuration.resetTrunkingStatistics", R"(["10:00"])", 52, ""},
    };
    for (const auto &r : refused) {
        Json::Value v = call(r.method, r.params);
        EXPECT_EQ(r.code, v["error"]["code"].asInt()) << r.method << " " << v;
        if (!r.message.empty()) {
            EXPECT_EQ(r.message, v["error"]["message"].asString());
        }
    }
    // The alias "a;b" was meant for this same adapter, so the old name shows that the refusal
    // changed nothing.
    EXPECT_EQ("renamed-fc", hba(fc)["alias"].asString());

    // Switched off, read back and switched on again: both directions are seen, and the adapter is
    // enabled for the trunking calls below.
    EXPECT_EQ(0,
              call("configuration.setHbaStatus", R"([")" + fc + R"(", false])")["result"]["status"]
                  .asInt());
    EXPECT_FALSE(hba(fc)["hbaStatus"].asBool());
    EXPECT_EQ(0,
              call("configuration.setHbaStatus", R"([")" + fc + R"(", true])")["result"]["status"]
                  .asInt());
    EXPECT_TRUE(hba(fc)["hbaStatus"].asBool());

    EXPECT_EQ(
        0, call("configuration.setAdapterMode", R"([")" + cna + R"(", "NIC"])")["result"]["status"]
               .asInt());
    EXPECT_EQ(0, call("configuration.setFCTrunkingState",
                      R"([")" + fc + R"(", true])")["result"]["status"]
                     .asInt());
    EXPECT_EQ(
        0, call("configuration.resetTrunkingStatistics", R"([")" + fc + R"("])")["result"]["status"]
               .asInt());
    Json::Value stats = call("discovery.getDynamicTrunkingStatistics", R"([")" + fc + R"("])");
    // The member must be there and be null. Checking for null alone would not do, because
    // operator[] gives null for an absent member as well, as in an error reply.
    EXPECT_TRUE(stats.isMember("result") && stats["result"].isNull()) << stats;
}

// Takes the installer log through three states: absent, filled with lines that each show a parsing
// rule, and present but unreadable. The daemon looks for it below the simulator root, so the
// machine's own log plays no part.
TEST_F(AgentMaintenanceTest, InstallerLogStatus)
{
    Json::Value none = call("discovery.getDriverUpdateStatusLog", "[]")["result"];
    EXPECT_EQ("Success", none["qvtInstallStatusStr"].asString());
    EXPECT_EQ("", none["rznInstallStatusStr"].asString());
    EXPECT_EQ("", none["utilityInstStatusStr"].asString());
    EXPECT_FALSE(none["rebootRequired"].asBool());
    EXPECT_FALSE(none["initrdUpdate"].asBool());

    std::filesystem::create_directories(agent->path("sim-root/var/log/calvora"));
    // The second status line replaces the first, and its value ends at the next colon:
    // "Installed:extra" comes back as "Installed" plus a newline. A line without a colon is
    // returned whole. The utility status has no line here and stays empty.
    agent->writeFile("sim-root/var/log/calvora/calvora_install.log",
                     "QVT_DRIVER_INSTALL_STATUS:Failed\n"
                     "QVT_DRIVER_INSTALL_STATUS:Installed:extra\n"
                     "RZN_DRIVER_INSTALL_STATUS no colon\n"
                     "Reboot_required:yes\n"
                     "INITRD_UPDATE: YES\n");
    Json::Value log = call("discovery.getDriverUpdateStatusLog", "[]")["result"];
    EXPECT_EQ("Installed\n", log["qvtInstallStatusStr"].asString());
    EXPECT_EQ("RZN_DRIVER_INSTALL_STATUS no colon\n", log["rznInstallStatusStr"].asString());
    EXPECT_EQ("", log["utilityInstStatusStr"].asString());
    EXPECT_TRUE(log["rebootRequired"].asBool());
    EXPECT_FALSE(log["initrdUpdate"].asBool());  // the value starts with a blank

    std::filesystem::remove(agent->path("sim-root/var/log/calvora/calvora_install.log"));
    // A directory under the log's name exists but cannot be read as a file. This works for root
    // too, whom permission bits would not stop.
    std::filesystem::create_directories(
        agent->path("sim-root/var/log/calvora/calvora_install.log"));
    Json::Value unreadable = call("discovery.getDriverUpdateStatusLog", "[]")["result"];
    // An unreadable log gives an empty status, which keeps it apart from an absent one, reported
    // as "Success".
    EXPECT_EQ("", unreadable["qvtInstallStatusStr"].asString()) << unreadable;
}

TEST_F(AgentMaintenanceTest, BootCodeUploadReachesTheFlash)
{
    // The control text names the three images by file name, so these names must match the entries
    // handed to flatPackage. CARDTYPE has to fit the adapter that the upload is for.
    const std::string control = "Version=3.0.0.0\nCARDTYPE=7162\nFIRMWARE=fw.bin\nFWCFG=cfg.bin\n"
                                "PORT=0,1\nASICBLOCK=asic.bin\n";
    const std::string pkg = qvttest::flatPackage(
        control, {{"fw.bin", std::string(3000, 'F')}, {"cfg.bin", "CFG"}, {"asic.bin", "ASIC"}});
    HttpReply ok = agent->put(
        std::string("/JSONRPCServiceApp/EfiUpload/pkg.tar?AdapterWWN=") + kFcAdapter, pkg);
    EXPECT_EQ(200, ok.status) << ok.body;
    // Compared in order and number, so an extra, missing or swapped write fails. It is read before
    // the next uploads, so the journal holds the writes of this package alone.
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 3, 6}), flashWrites());

    HttpReply bad = agent->put(
        std::string("/JSONRPCServiceApp/EfiUpload/bad.tar?AdapterWWN=") + kFcAdapter, "not a tar");
    EXPECT_EQ(500, bad.status);
    // A position of 0 means that the body begins with the adapter's WWN and the separator; the
    // reason behind it is left open.
    EXPECT_EQ(0u, bad.body.find(std::string(kFcAdapter) + " ; ")) << bad.body;
    // The package is the one that has just been accepted, so the unknown adapter is what makes
    // this fail.
    HttpReply unknown = agent->put(
        std::string("/JSONRPCServiceApp/EfiUpload/other.tar?AdapterWWN=") + kUnknownAdapter, pkg);
    EXPECT_EQ(500, unknown.status);
    EXPECT_EQ(std::string("Unable to find the Adapter ") + kUnknownAdapter, unknown.body);
    // Images sent for named adapters are gone once their flash calls ended,
    // whatever came of them; one sent without adapters stays.
    EXPECT_EQ(200, agent->put("/JSONRPCServiceApp/EfiUpload/later.tar", pkg).status);
    for (const char *name : {"pkg.tar", "bad.tar", "other.tar"})
        EXPECT_FALSE(std::filesystem::exists(agent->path(std::string("private/") + name))) << name;
    // Comparing the whole content also shows that the upload was stored byte for byte.
    EXPECT_EQ(pkg, agent->readFile("private/later.tar"));
}

TEST_F(AgentMaintenanceTest, SupportDataArchive)
{
    // A planted /tmp/vltagttmp link goes nowhere near the collector's work.
    std::string planted = "/tmp/vltagttmp";
    // symlink() fails when the name is already taken. The result is kept so that the test removes
    // the link only if it made it.
    bool ownLink = symlink(agent->path("log").c_str(), planted.c_str()) == 0;
    // A file named like a core dump in the run tree's root, to be found again in the archive.
    agent->writeFile("core.1234", "core dump");
    HttpReply r = agent->get("/JSONRPCServiceApp/SupportSaveController.do");
    // Removed before the first ASSERT, which returns from the test on failure and would leave the
    // link in /tmp.
    if (ownLink)
        unlink(planted.c_str());
    ASSERT_EQ(200, r.status) << r.body;
    std::string zip = agent->path("download.zip");
    agent->writeFile("download.zip", r.body);
    std::string listing;
    // unzip -Z1 prints one entry name a line, so the newline in the searches below pins the end of
    // a name.
    FILE *p = popen(("/usr/bin/unzip -Z1 " + zip).c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    listing.clear();
    // A name longer than the buffer arrives in pieces, and appending them joins it again.
    while (fgets(line, sizeof line, p))
        listing += line;
    pclose(p);
    EXPECT_NE(std::string::npos, listing.find("qvt_supportsave.tgz\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("conf/tarsel.conf\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("core.1234\n")) << listing;
    EXPECT_NE(std::string::npos, listing.find("log/")) << listing;
    // The planted link pointed at log/, so an archive written through it would have landed here.
    EXPECT_FALSE(std::filesystem::exists(agent->path("log/qvt_supportsave.tgz")));

    // A failing collector leaves an archive of the agent's files.
    agent->writeFile("sim-root/.qvtsim/supportsave.fail", "");
    HttpReply agentOnly = agent->get("/JSONRPCServiceApp/SupportSaveController.do");
    ASSERT_EQ(200, agentOnly.status);
    // Overwrites the first archive, so the second listing reads the new one from the same path.
    agent->writeFile("download.zip", agentOnly.body);
    p = popen(("/usr/bin/unzip -Z1 " + zip).c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Names left from the first listing would otherwise satisfy or break the checks below.
    listing.clear();
    while (fgets(line, sizeof line, p))
        listing += line;
    pclose(p);
    EXPECT_EQ(std::string::npos, listing.find("qvt_supportsave.tgz")) << listing;
    EXPECT_NE(std::string::npos, listing.find("conf/tarsel.conf\n")) << listing;
}

TEST_F(AgentMaintenanceTest, DriverUpdateChecksTheScriptFirst)
{
    const std::string target = "/JSONRPCServiceApp/DriverUpdate/driver.tgz";
    // No script: refused, the agent runs on.
    HttpReply missing = agent->put(target, "driver package");
    EXPECT_EQ(500, missing.status);
    EXPECT_NE(std::string::npos, missing.body.find("is missing")) << missing.body;

    std::filesystem::create_directories(agent->path("scripts"));
    const std::string script = agent->path("scripts/vltagent_update_driver.sh");
    // The script records its own path, its first argument and the number of arguments in the run
    // tree's root, one level above scripts/.
    agent->writeFile("scripts/vltagent_update_driver.sh",
                     "#!/bin/sh\necho \"$0|$1|$#\" > \"$(dirname \"$0\")/../update-record.txt\"\n");
    // Executable for everyone, so being writable by others is the one thing left to refuse.
    chmod(script.c_str(), 0777);
    HttpReply writable = agent->put(target, "driver package");
    EXPECT_EQ(500, writable.status);
    EXPECT_NE(std::string::npos, writable.body.find("writable by group or others"))
        << writable.body;
    // An answer at this point shows that neither refusal ended the agent; "Success" is what it
    // reports without an installer log.
    EXPECT_EQ("Success",
              call("discovery.getDriverUpdateStatusLog", "[]")["result"]["qvtInstallStatusStr"]
                  .asString());

    // A sound script takes the process over with the package as its argument.
    chmod(script.c_str(), 0755);
    // The reply is not checked; the record written by the script is the proof that it ran.
    agent->put(target, "driver package");
    std::string record;
    // Waits up to 200 times 50 ms, ten seconds, and stops as soon as the record has text.
    for (int i = 0; i < 200 && record.empty(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        record = agent->readFile("update-record.txt");
    }
    // The trailing 1 is the argument count: the package path is passed alone, and the script was
    // started by its full path.
    EXPECT_EQ(script + "|" + agent->path("private/driver.tgz") + "|1\n", record);
}

// A script that passes the checks but cannot be run (its interpreter is
// missing): the answer is 500 with the reason, and the agent, stopped for the
// update, exits with a failure status for its supervisor to see.
TEST_F(AgentMaintenanceTest, DriverUpdateWhoseScriptCannotRunEndsTheAgentWithAFailure)
{
    std::filesystem::create_directories(agent->path("scripts"));
    // The script file exists, but running it fails with ENOENT because of the interpreter in its
    // first line. Hence the "No such file or directory" expected below.
    agent->writeFile("scripts/vltagent_update_driver.sh", "#!/nonexistent/interpreter\n");
    chmod(agent->path("scripts/vltagent_update_driver.sh").c_str(), 0755);
    HttpReply reply = agent->put("/JSONRPCServiceApp/DriverUpdate/driver.tgz", "driver package");
    EXPECT_EQ(500, reply.status);
    EXPECT_EQ("Driver update failed: No such file or directory", reply.body);

    siginfo_t info = {};
    for (int i = 0; i < 200; i++) {
        // With WNOHANG, waitid() also succeeds when the child is still running, and si_pid then
        // stays 0. It is reset each time so that a nonzero value means the agent has ended.
        info.si_pid = 0;
        // WNOWAIT leaves the ended child waitable. Without it this call would collect the exit
        // status, and stop() below would have none to return.
        waitid(P_PID, static_cast<id_t>(agent->pid()), &info, WEXITED | WNOHANG | WNOWAIT);
        if (info.si_pid != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(0, info.si_pid) << "the agent did not end";
    // The agent has already ended, so the signal changes nothing and the call just collects the
    // status.
    int status = agent->stop(SIGKILL);
    // Tells an exit of its own from an end by a signal, for which WIFEXITED is false.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(1, WEXITSTATUS(status));
}

}  // namespace
