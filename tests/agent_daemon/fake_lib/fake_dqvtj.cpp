// A stand-in for the agent library libdqvtj.so, built only for tests. It
// exports every entry point the daemon binds, answers with canned values, and
// appends each call to a journal so tests can see what the daemon asked.
//
// Environment:
//   FAKE_DQVTJ_JOURNAL   file that gets one line per call:
//                        {"entry": <name>, "request": <request or arguments>}
//   FAKE_DQVTJ_ANSWERS   JSON file {<entry point>: <answer>} overriding the
//                        canned answers of JSON entry points
//   FAKE_DQVTJ_EVENTS    path of a FIFO. Once register_for_events has run, a
//                        thread reads lines {"count": N, "event": {...}} from
//                        it, sends each event N times through the registered
//                        event callback ("eventData" numbered 1..N unless the
//                        event gives one), then writes "done\n" to the FIFO
//                        <path>.ack.
//   FAKE_DQVTJ_SUPPORTSAVE_FAIL  when set, create_support_save_file fails (-5).
//
// File entry points: hba_flashUpgrade fails (status 9) for an image whose
// content begins with "BAD", else succeeds; both write "<wwn> ; <text> " into
// the error text. agtUpdateDriver records the package and refuses it (1).
// create_support_save_file writes a small archive at the given path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <json/json.h>

#include "AgentCallbacks.h"

namespace {

std::mutex g_journalMutex;
logMsgCallback *g_logCb = nullptr;
void (*g_eventCb)(const char *) = nullptr;
void (*g_stopCb)(void) = nullptr;
std::once_flag g_eventThreadOnce;
int g_requestId = 0;

std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

void journal(const char *entry, const Json::Value &request)
{
    const char *path = getenv("FAKE_DQVTJ_JOURNAL");
    if (path == nullptr)
        return;
    Json::Value line;
    line["entry"] = entry;
    line["request"] = request;
    std::string text = compact(line) + "\n";
    std::lock_guard<std::mutex> lock(g_journalMutex);
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t written = write(fd, text.data(), text.size());
    (void)written;
    close(fd);
}

std::string readFile(const std::string &path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::string();
    std::string data(limit, '\0');
    in.read(&data[0], static_cast<std::streamsize>(limit));
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

Json::Value cannedAnswer(const char *entry)
{
    if (const char *path = getenv("FAKE_DQVTJ_ANSWERS")) {
        std::ifstream in(path);
        Json::Value answers;
        Json::Reader reader;
        if (in.is_open() && reader.parse(in, answers) && answers.isObject() &&
            answers.isMember(entry))
            return answers[entry];
    }
    Json::Value answer;
    std::string name(entry);
    if (name == "init_hba_lib" || name == "init_for_agent" || name == "register_for_events") {
        answer["result"] = 0;
    } else if (name == "getHost") {
        answer["hostName"] = "fakehost";
        answer["osType"] = "Linux";
        answer["agentVersion"] = "fake";
    } else if (name == "getServerTime") {
        answer = Json::Value(Json::UInt(1700000000u));
    } else if (name == "getGlobalInfo") {
        answer["numOfAdapters"] = 0;
        answer["adapter"] = Json::Value(Json::arrayValue);
    } else {
        answer["status"] = 0;
    }
    return answer;
}

void fakeLog(int level, const char *text)
{
    if (g_logCb != nullptr)
        g_logCb(level, "fake_dqvtj.cpp", 1, text);
}

void fireEvents(const Json::Value &order)
{
    int count = order.get("count", 1).asInt();
    Json::Value event = order["event"];
    Json::StyledWriter writer;
    for (int i = 1; i <= count; i++) {
        Json::Value one = event;
        if (!one.isMember("eventData"))
            one["eventData"] = std::to_string(i);
        std::string text = writer.write(one);
        if (g_eventCb != nullptr)
            g_eventCb(text.c_str());
    }
}

void eventThread(std::string fifo)
{
    for (;;) {
        std::string text = readFile(fifo, 1 << 20);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            Json::Value order;
            Json::Reader reader;
            if (!line.empty() && reader.parse(line, order) && order.isObject())
                fireEvents(order);
        }
        int fd = open((fifo + ".ack").c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ssize_t written = write(fd, "done\n", 5);
            (void)written;
            close(fd);
        }
    }
}

}  // namespace

extern "C" {

// The JSON entry points: journal the request, give the canned answer.
#define FAKE_JsonReq(name)                                                                         \
    __attribute__((visibility("default"))) Json::Value name(const Json::Value &request)            \
    {                                                                                              \
        journal(#name, request);                                                                   \
        return cannedAnswer(#name);                                                                \
    }
#define FAKE_VoidRetInt(name)
#define FAKE_VoidRetStr(name)
#define FAKE_FlashUpgrade(name)
#define FAKE_UpdateDriver(name)
#define FAKE_StrRetInt(name)
#define FAKE_EvtProcessCB(name)
#define FAKE_AgentStop(name)
#define FAKE_LogMsgCb(name)

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
// init_hba_lib and register_for_events have work of their own below.
#define init_hba_lib init_hba_lib_canned
#define register_for_events register_for_events_canned
#define QVTJ_ENTRY_POINT(kind, name, pointer) FAKE_##kind(name)
#include "ConsoleMethods.def"
#undef init_hba_lib
#undef register_for_events

__attribute__((visibility("default"))) Json::Value init_hba_lib(const Json::Value &request)
{
    fakeLog(2, "fake library initialised");
    journal("init_hba_lib", request);
    return cannedAnswer("init_hba_lib");
}

__attribute__((visibility("default"))) Json::Value register_for_events(const Json::Value &request)
{
    journal("register_for_events", request);
    if (const char *fifo = getenv("FAKE_DQVTJ_EVENTS")) {
        std::string path(fifo);
        std::call_once(g_eventThreadOnce, [path] { std::thread(eventThread, path).detach(); });
    }
    return cannedAnswer("register_for_events");
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

__attribute__((visibility("default"))) int getRequestID(void)
{
    journal("getRequestID", Json::Value());
    return ++g_requestId;
}

__attribute__((visibility("default"))) int free_hba_lib(void)
{
    journal("free_hba_lib", Json::Value());
    return 0;
}

__attribute__((visibility("default"))) char *get_agt_version(void)
{
    static char version[] = "fake-dqvtj 1.0";
    return version;
}

__attribute__((visibility("default"))) int hba_flashUpgrade(char *wwn, char *file, uint32_t size,
                                                            int flag, char *pErrStr, uint32_t len)
{
    Json::Value call;
    call["wwn"] = wwn != nullptr ? wwn : "";
    call["file"] = file != nullptr ? file : "";
    call["size"] = size;
    call["flag"] = flag;
    std::string content = file != nullptr ? readFile(file, 64) : std::string();
    call["content"] = content;
    journal("hba_flashUpgrade", call);
    if (flag != 0 && flag != 1)
        return -1;
    bool bad = content.compare(0, 3, "BAD") == 0;
    if (pErrStr != nullptr && len > 0)
        snprintf(pErrStr, len, "%s ; %s ", wwn != nullptr ? wwn : "",
                 bad ? "Flash is bad" : "Success");
    return bad ? 9 : 0;
}

__attribute__((visibility("default"))) int agtUpdateDriver(char *pFile, char *pErrStr, uint32_t len)
{
    if (pFile == nullptr)
        return -1;
    Json::Value call;
    call["file"] = pFile;
    call["content"] = readFile(pFile, 64);
    journal("agtUpdateDriver", call);
    if (pErrStr != nullptr && len > 0)
        snprintf(pErrStr, len, "Driver update refused by the test library");
    return 1;
}

__attribute__((visibility("default"))) int create_support_save_file(char *ssfile)
{
    Json::Value call;
    call["file"] = ssfile != nullptr ? ssfile : "";
    journal("create_support_save_file", call);
    if (ssfile == nullptr)
        return -1;
    if (getenv("FAKE_DQVTJ_SUPPORTSAVE_FAIL") != nullptr)
        return -5;
    std::ofstream out(ssfile, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return -5;
    out << "PK fake support data\n";
    for (int i = 0; i < 1000; i++)
        out << static_cast<char>('a' + i % 26);
    return out.good() ? 0 : -5;
}

__attribute__((visibility("default"))) void registerEventProcessingCb(void (*cb)(const char *))
{
    g_eventCb = cb;
}

__attribute__((visibility("default"))) void updateStopAgentServerFn(void (*cb)(void))
{
    g_stopCb = cb;
}

__attribute__((visibility("default"))) void registerLogMsgCb(logMsgCallback *cb)
{
    g_logCb = cb;
}

}  // extern "C"
