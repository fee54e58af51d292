// Control of a simulated root: forced results, delay, absent drivers,
// journal.
#include "sim_control.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <errno.h>
#include <unistd.h>

#include <sstream>

#include "sim_codec.h"
#include "sim_journal_buffer.h"
#include "sim_store.h"

namespace qvtsim {

namespace {

// Edits the control settings in a root's JSON state, sends events to its bound sockets, and reads
// or clears its command journal. Setters pass a lambda to update_state, which turns away a root
// without a state file and otherwise runs the change through a Store. Per-command settings live
// under control.force by code_key; the rest are direct members of control. Journal access goes
// through the journal buffer when with_journal_buffer succeeds and falls back to the files
// otherwise. The text is parsed line by line, and an empty or unparsable line is dropped without
// ending the read.
void parse_journal(const std::string &text, std::vector<JournalEntry> &out)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        Json::Value v;
        if (line.empty() || !parse_json(line, v))
            continue;
        JournalEntry e;
        // A member the line lacks reads as null and converts to 0 or an empty string. These
        // lookups also add it to `v` as null, so `raw` shows it too.
        e.pid = v["pid"].asInt();
        e.node = v["node"].asString();
        e.transport = v["transport"].asString();
        e.request = v["request"].asUInt();
        e.code = v["code"].asUInt();
        e.number = v["number"].asUInt();
        e.bsg_request = from_hex(v["bsg_request"].asString());
        e.payload = from_hex(v["payload"].asString());
        e.status = v["status"].asUInt();
        e.err = v["errno"].asInt();
        e.data = from_hex(v["data"].asString());
        e.raw = v;
        out.push_back(std::move(e));
    }
}

}  // namespace

bool update_state(const std::string &root, const std::function<bool(Json::Value &)> &change)
{
    // Tested before a Store is made, so `change` never runs for a root that has no state file.
    if (access(state_path(root).c_str(), F_OK) != 0)
        return false;
    Store store(root);
    return store.with_state(change);
}

namespace {

// Replaces what is forced for command `code` by the one member `key`.
bool force_only(const std::string &root, uint32_t code, const char *key, const Json::Value &value)
{
    return update_state(root, [&](Json::Value &s) {
        Json::Value &f = s["control"]["force"][code_key(code)];
        // Emptying the entry drops an earlier status, count, errno or delay: an errno followed by
        // a delay of 200 leaves just {"delay_ms": 200}.
        f = Json::Value(Json::objectValue);
        f[key] = value;
        return true;
    });
}

}  // namespace

bool force_status(const std::string &root, uint32_t code, uint32_t status)
{
    return force_status_times(root, code, status, 0);
}

bool force_status_times(const std::string &root, uint32_t code, uint32_t status, unsigned count)
{
    return update_state(root, [&](Json::Value &s) {
        Json::Value &f = s["control"]["force"][code_key(code)];
        f = Json::Value(Json::objectValue);
        f["status"] = status;
        // A count of 0 is expressed by leaving the member out; 3 stores "count": 3 beside the
        // status.
        if (count)
            f["count"] = count;
        return true;
    });
}

bool force_errno(const std::string &root, uint32_t code, int err)
{
    return force_only(root, code, "errno", err);
}

bool clear_forced(const std::string &root)
{
    return update_state(root, [](Json::Value &s) {
        // Also drops the delays of set_command_delay_ms, which share this object; the general
        // delay_ms lies outside it and stays.
        s["control"]["force"] = Json::Value(Json::objectValue);
        return true;
    });
}

bool set_delay_ms(const std::string &root, unsigned ms)
{
    return update_state(root, [&](Json::Value &s) {
        s["control"]["delay_ms"] = ms;
        return true;
    });
}

bool set_command_delay_ms(const std::string &root, uint32_t code, unsigned ms)
{
    return force_only(root, code, "delay_ms", ms);
}

bool set_driver_absent(const std::string &root, const std::string &driver, bool absent)
{
    return update_state(root, [&](Json::Value &s) {
        // The list is rebuilt without the driver, which is then added at most once, so repeated
        // calls leave no duplicates.
        Json::Value kept(Json::arrayValue);
        for (const Json::Value &d : s["control"]["absent"])
            if (d.asString() != driver)
                kept.append(d);
        if (absent)
            kept.append(driver);
        s["control"]["absent"] = kept;
        return true;
    });
}

bool set_journal_enabled(const std::string &root, bool on)
{
    return update_state(root, [&](Json::Value &s) {
        s["control"]["journal"] = on;
        return true;
    });
}

bool set_sleep_ms_per_second(const std::string &root, unsigned ms)
{
    return update_state(root, [&](Json::Value &s) {
        s["control"]["sleep_ms_per_s"] = ms;
        return true;
    });
}

int send_event(const std::string &root, const std::vector<uint8_t> &message, uint32_t sender)
{
    // Each datagram carries its sender's port id in front of the message.
    std::vector<uint8_t> framed(sizeof sender + message.size());
    memcpy(framed.data(), &sender, sizeof sender);
    if (!message.empty())
        memcpy(framed.data() + sizeof sender, message.data(), message.size());
    std::string dir = state_dir(root) + "/nl";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int delivered = 0;
    // With no socket the condition is null at once, so the loop is skipped but the directory still
    // gets closed.
    while (struct dirent *e = fd >= 0 ? readdir(d) : nullptr) {
        if (e->d_name[0] == '.')
            continue;
        std::string path = dir + "/" + e->d_name;
        struct sockaddr_un un {};
        un.sun_family = AF_UNIX;
        // The terminating zero must fit as well, so a path exactly as long as sun_path is skipped.
        if (path.size() >= sizeof un.sun_path)
            continue;
        memcpy(un.sun_path, path.c_str(), path.size() + 1);
        // MSG_DONTWAIT keeps a receiver with a full queue from blocking the others; it is left
        // uncounted and its socket file stays.
        if (sendto(fd, framed.data(), framed.size(), MSG_DONTWAIT,
                   reinterpret_cast<struct sockaddr *>(&un), sizeof un) >= 0)
            delivered++;
        else if (errno == ECONNREFUSED)
            unlink(path.c_str());  // its process is gone
    }
    if (fd >= 0)
        close(fd);
    closedir(d);
    return delivered;
}

std::string journal_text(const std::string &root)
{
    std::string text;
    // Clears `text` first because it may run twice: once under the buffer and again as the
    // fallback if that call returns false.
    auto read = [&] {
        std::string part;
        text.clear();
        if (read_file(journal_path(root) + ".1", part))
            text = std::move(part);
        if (read_file(journal_path(root), part))
            text += part;
    };
    // Read with the buffer's lines written and none coming in meanwhile, so
    // the files hold every line answered so far and no rotation splits them.
    if (!with_journal_buffer(root, [&](JournalBuffer &b) { return b.with_lines_written(read); }))
        read();
    return text;
}

std::vector<JournalEntry> read_journal(const std::string &root)
{
    std::vector<JournalEntry> out;
    parse_journal(journal_text(root), out);
    return out;
}

void clear_journal(const std::string &root)
{
    if (!with_journal_buffer(root, [](JournalBuffer &b) {
            b.clear();
            return true;
        }))
        remove_journal(root);
}

}  // namespace qvtsim
