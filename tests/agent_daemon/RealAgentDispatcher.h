// The daemon's JSON-RPC dispatcher in this process over the real agent
// library on a simulated root (the lab topology), as the daemon runs it: the
// library bound through the daemon's own binding code and started by the
// dispatcher's start sequence. The daemon's files (conf/agent.passwd,
// conf/log4j.properties, private/) live in a scratch working folder.
//
// Every call starts from the same adapters and files: after a call that
// changed the simulated root or the working folder (as their watches tell),
// both are put back and the library is started again, as a test starts it
// on a fresh root. Used by
// the JSON-RPC fuzz target and the maker of its seed corpus.
#ifndef TESTS_AGENT_DAEMON_REALAGENTDISPATCHER_H
#define TESTS_AGENT_DAEMON_REALAGENTDISPATCHER_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <json/json.h>

// By their paths, so that every program including this header finds them.
#include "../common/DroppingLog.h"
#include "../common/LabTopology.h"
#include "../common/TempRoot.h"
#include "../common/TreeSnapshot.h"
#include "AgentEventManager.h"
#include "CredentialManager.h"
#include "JsonRpcManager.h"
#include "QvtjRoutines.h"
#include "qvtsim_testing.h"
#include "sim_shared.h"

namespace qvttest {

class RealAgentDispatcher {
public:
    // Aborts when the root, the folder or the library cannot be set up.
    // `platform` is the platform library the library runs over: the
    // simulator's, or one stacked on it.
    explicit RealAgentDispatcher(const char *platform = qvtsim::SimRoot::library())
        : work_("agent-work-"), sim_(quietLabTopology())
    {
        if (!work_.write("conf/agent.passwd", "admin:secret\n", 0600) ||
            !work_.write("conf/log4j.properties", kLogConfig) || !work_.mkdirs("private") ||
            !shared_.map(sim_.root()))
            abort();

        renderAndDropLogs();

        // The library's copy of the access library reads these at its first use.
        setenv("QVT_ROOT", sim_.root().c_str(), 1);
        setenv("QVT_PLATFORM", platform, 1);
        // Loaded by path here, the library is what the binding's load by its
        // plain name finds.
        if (!dlopen(AGENT_LIB_REAL, RTLD_NOW | RTLD_GLOBAL)) {
            fprintf(stderr, "%s\n", dlerror());
            abort();
        }
        InWorkFolder here(work_.root());
        setupDLLEntryPoints();
        JsonRpcManager::instance();
        // What the start left is what every call starts from.
        simFiles_.reset(new TreeSnapshot(sim_.root(), kSimSkip));
        workFiles_.reset(new TreeSnapshot(work_.root(), {}));
        if (!qvtsim::update_state(sim_.root(), [&](Json::Value &state) {
                startState_ = state;
                return false;
            }))
            abort();
    }
    // Stops the library (its threads use the root) before the root and the
    // folder are removed.
    ~RealAgentDispatcher() { libFreeHbaLib(); }
    RealAgentDispatcher(const RealAgentDispatcher &) = delete;
    RealAgentDispatcher &operator=(const RealAgentDispatcher &) = delete;

    // One request body through the dispatcher, from the user "admin" as the
    // daemon's endpoint hands it over; then the root and the folder are put
    // back when the call changed them.
    JsonRpcManager::response call(const std::string &body)
    {
        JsonRpcManager::response answer;
        {
            InWorkFolder here(work_.root());
            const std::string user = "admin";
            CredentialManager::setRequestUser(&user);
            JsonRpcManager::instance().process(body, answer);
            CredentialManager::setRequestUser(nullptr);
        }
        if (simFiles_->changed() || workFiles_->changed())
            restart();
        return answer;
    }

    // The library stopped, the files put back, every process of the root told
    // to read the state again, and the library started as the daemon starts it.
    // The root is put back under the simulator's state lock, as one state
    // change: diagnostics the library left running may still send commands.
    void restart()
    {
        InWorkFolder here(work_.root());
        libFreeHbaLib();
        if (!qvtsim::update_state(sim_.root(), [&](Json::Value &state) {
                simFiles_->restore();
                state = startState_;
                return true;
            }))
            abort();
        workFiles_->restore();
        shared_.reset_all();
        start();
    }

    // The library stopped and started again as the daemon starts it, over the
    // files as they are.
    void startAgain()
    {
        InWorkFolder here(work_.root());
        libFreeHbaLib();
        start();
    }

private:
    // Starts the library as the daemon does; in the work folder.
    void start()
    {
        Json::Value init;
        init["appId"] = 1;
        libInitHbaLib(init);
        libInitAgentPart(Json::Value());
        Json::Value events;
        events["dropOldEvents"] = false;
        libRegisterForEvents(events);
        // What the start writes is part of the state every call starts from.
        simFiles_->watch();
        workFiles_->watch();
    }

    // The daemon's relative paths resolve from the work folder during a call;
    // the fuzzer's own (corpus, artifacts) from where it was started.
    class InWorkFolder {
    public:
        explicit InWorkFolder(const std::string &dir)
        {
            if (!getcwd(back_, sizeof back_) || chdir(dir.c_str()) != 0)
                abort();
        }
        ~InWorkFolder()
        {
            if (chdir(back_) != 0)
                abort();
        }

    private:
        char back_[4096];
    };

    static constexpr const char *kLogConfig =
        "log4j.appender.AppenderSyslog.SyslogHost=loghost1\n"
        "#log4j.appender.AppenderSyslog.SyslogHost=loghost2:514\n"
        "log4j.appender.AppenderSyslog.SyslogHost = [::1]:514 \n";

    // Kept by the simulator for the processes of the root, not state to put back.
    static inline const std::set<std::string> kSimSkip = {".qvtsim/shared", ".qvtsim/lock",
                                                          ".qvtsim/nl"};

    TempRoot work_;
    qvtsim::SimRoot sim_;
    std::unique_ptr<TreeSnapshot> simFiles_, workFiles_;
    Json::Value startState_;  // the simulator's state document after the start
    qvtsim::SharedArea shared_;
};

}  // namespace qvttest

#endif
