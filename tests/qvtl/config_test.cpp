// The configuration store: file format, setters, the transaction and its
// file lock.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "qvtl_config.h"
#include "qvtl_discovery.h"
#include "qvtsim_testing.h"

using qvtsim::SimRoot;

namespace {

// The loader's input and the writer's expected output in several tests, so every byte counts, the
// blanks after "#" included. The writer puts out all section headings in this order, also those
// with no setting below them, such as trunking and authentication.
const char *const kWorkedExample =
    "# Syntax for global parameter (applied to all HBA instances):\n"
    "#   param_name=param_value \n"
    "#   qvt<instance_number>-param_name=param_value \n"
    "# \n"
    "\n#\n# Persistent naming of adapter\n# \n"
    "adapter-SER0000001-name = \"lab host A\";\n"
    "\n#\n# Trunking of adapter\n# \n"
    "\n#\n# Persistent naming of port\n#\n"
    "qvt0-port-wwn = \"20:00:00:11:22:33:44:55\";\n"
    "qvt0-port-name = \"fabric-a\";\n"
    "qvt1-port-wwn = \"20:00:00:11:22:33:44:56\";\n"
    "rzn0-port-mac = \"00:11:22:33:44:66\";\n"
    "\n#\n# Port configuration\n#\n"
    "qvt0-port-speed = 8;\n"
    "qvt0-port-hardalpa = 0x1f;\n"
    "\n# trunking\n"
    "\n# disable a port persistently\n"
    "qvt1-port-enable = \"FALSE\";\n"
    "\n#\n# Driver log level\n# level: INFO, WARN, ERROR, CRITICAL\n#\n"
    "qvt0-log-level = \"Warning\";\n"
    "\n#\n# VF configuration\n#\n"
    "\n#\n# vport configuration\n#\n# vport-<id> = pwwn, nwwn,symname, roles [, vf_id]\n#\n"
    "qvt1-vport-0 = \"20:01:00:11:22:33:44:56,10:01:00:11:22:33:44:56,vp1,IM,0\";\n"
    "\n#\n# Target reset configuration\n#\n"
    "qvt0-trs-cfg = \"1;20:00:00:11:22:33:44:55,50:00:00:aa:bb:cc:dd:01;\";\n"
    "\n#\n# Authentication\n#\n"
    "\n#\n# Initiator mode configuration\n#\n"
    "\n#\n# QoS, rate limiting configuration\n#\n"
    "qos = \"TRUE\";\n"
    "\n#\n# IOC intr configuration\n#\n";

// Parses `text` as the file's lines into a fresh store.
void load_text(const std::string &text)
{
    // The store outlives a call, so slots left by an earlier test would otherwise mix with the
    // text read here. No file, lock or transaction is involved.
    qvtl_config_reset();
    size_t pos = 0;
    while (pos < text.size()) {
        // Each piece keeps its newline: "a\nb" is cut into "a\n" (pos goes from 0 to 2) and "b",
        // where no newline is found and pos moves to the end, which ends the loop.
        size_t nl = text.find('\n', pos);
        std::string line =
            text.substr(pos, nl == std::string::npos ? std::string::npos : nl + 1 - pos);
        pos = nl == std::string::npos ? text.size() : nl + 1;
        // The piece has at least one character, since pos is below the size. Only a "#" in the
        // first column is skipped here; a line with a blank before it still goes to the parser,
        // which one row of LinesRoundTrip relies on.
        if (line[0] != '#')
            qvtl_config_parse(line.c_str());
    }
}

// Takes a path of the host, as sim.path() gives it, and goes around the library and its lock. A
// failed ASSERT_NE leaves only this helper, not the calling test.
void write_host_file(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

wwn_t wwn(const char *text)
{
    return qvtl_wwn_convert(text);
}

TEST(ConfigFormat, WorkedExampleReadAndWrittenBackByteForByte)
{
    // Comparing the whole text first covers layout and order; the slot checks below then show that
    // the values were understood and not merely copied through.
    load_text(kWorkedExample);
    EXPECT_EQ(qvtl_config_render(), kWorkedExample);

    // The store the example describes.
    qvtl_ioc_config_t *s0 = qvtl_config_ioc_slot(0), *s1 = qvtl_config_ioc_slot(1);
    EXPECT_EQ(s0->speed, 8u);
    EXPECT_EQ(s0->alpa, 0x1f);
    // The level is held as a number, "Warning" as 3, and turned back into its word when written.
    EXPECT_EQ(s0->log, 3);
    EXPECT_EQ(s0->trs_count, 1);
    // Of the pair after "1;", the second WWN is the remote port; the first is the port's own.
    EXPECT_EQ(s0->trs_list[0].rpwwn, wwn("50:00:00:aa:bb:cc:dd:01"));
    EXPECT_EQ(s1->enable, QVT_FALSE);
    EXPECT_EQ(s1->vpcount, 1);
    EXPECT_STREQ(s1->vport->name.symname, "vp1");
    // Instance 0 of both prefixes, qvt0 and rzn0, shares slot 0, so the MAC address sits beside
    // the FC port's settings.
    EXPECT_STREQ(s0->mac, "00:11:22:33:44:66");
    EXPECT_EQ(s0->qos, QVT_TRUE);  // the global line gave both FC slots the value
    EXPECT_EQ(s1->qos, QVT_TRUE);
    EXPECT_EQ(qvtl_config_ad_lookup("SER0000001"), 0);
    EXPECT_STREQ(qvtl_config_ad_slot(0)->name, "lab host A");
}

TEST(ConfigFormat, WorkedExampleBuiltThroughTheStore)
{
    // The setters below address a slot by its index, so the adapter and the ports are added first:
    // the two WWNs take slots 0 and 1 in the order of the calls, and the MAC address joins slot 0
    // as rzn0.
    qvtl_config_reset();
    qvtl_config_ad_add("SER0000001");
    qvtl_config_set_data(QVTL_CFG_AD_NAME, 0, "lab host A");
    qvtl_config_ioc_add(wwn("20:00:00:11:22:33:44:55"));
    qvtl_config_ioc_add(wwn("20:00:00:11:22:33:44:56"));
    mac_t mac = {{0x00, 0x11, 0x22, 0x33, 0x44, 0x66}};
    qvtl_config_ethioc_add(mac);
    qvtl_config_set_data(QVTL_CFG_PORT_NAME, 0, "fabric-a");
    qvtl_config_set_data(QVTL_CFG_PORT_SPEED, 0, "8");
    qvtl_config_set_data(QVTL_CFG_PORT_HARDALPA, 0, "0x1f");
    qvtl_config_set_data(QVTL_CFG_LOG_LEVEL, 0, "Warning");
    // Given here without the last ";" of the list; the writer adds it, as the comparison with the
    // example shows.
    qvtl_config_set_data(QVTL_CFG_TRS, 0, "1;20:00:00:11:22:33:44:55,50:00:00:aa:bb:cc:dd:01");
    qvtl_config_set_data(QVTL_CFG_PORT_ENABLE, 1, "FALSE");
    qvtl_config_set_vportdata(1, "20:01:00:11:22:33:44:56,10:01:00:11:22:33:44:56,vp1,IM,0");
    // A global setting goes in through the parser, after both FC slots exist to receive it.
    qvtl_config_parse("qos = \"TRUE\";");
    EXPECT_EQ(qvtl_config_render(), kWorkedExample);
}

// Edge cases of single lines: (line read) -> (line written back, or none).
TEST(ConfigFormat, LinesRoundTrip)
{
    // These two lines create slots 0 and 1, which the qvt0 and qvt1 settings of the rows need.
    const std::string wwns = "qvt0-port-wwn = \"20:00:00:11:22:33:44:55\";\nqvt1-port-wwn = "
                             "\"20:00:00:11:22:33:44:56\";\n";
    struct Case {
        const char *in;
        const char *out;  // expected in the rewrite; "" = nothing beyond the WWN lines
    } cases[] = {
        {"port-speed = 8;\n", "port-speed = 8;\n"},
        {"qvt0-port-enable = \"FALSE\";\n", "qvt0-port-enable = \"FALSE\";\n"},
        {"qvt200-port-speed = 4;\n", ""},
        {"qvt0-no-such-key = 4;\n", ""},
        {"qvt0-log-level = \"Loud\";\n", "qvt0-log-level = \"None\";\n"},
        {"qvt0-port-hardalpa = 0x1f;\n", "qvt0-port-hardalpa = 0x1f;\n"},
        {"qvt0-port-topology = \"p2p\";\n", "qvt0-port-topology = \"p2p\";\n"},
        {"qvt0-vf-enable = \"TRUE\"\n", "qvt0-vf-enable = \"TRUE\"\n"},
        {"qvt1-port-trunk = 0, 1;\n", "qvt1-port-trunk = 0, 1;\n"},
        {"qvt0-coalesce = \"off\";\n", "qvt0-coalesce = \"off\";\n"},
        {"qvt0-port-name = \"adapter-x\";\n", "qvt0-port-name = \"adapter-x\";\n"},
        {" # qvt0-port-speed = 2;\n", "qvt0-port-speed = 2;\n"},
    };
    // A row's output may differ from its input: the unknown level "Loud" comes back as "None". The
    // second pass then starts from the rewritten text, which has to be stable.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        load_text(wwns + c.in);
        std::string out = qvtl_config_render();
        EXPECT_NE(out.find("qvt0-port-wwn = \"20:00:00:11:22:33:44:55\";\n"), std::string::npos);
        EXPECT_NE(out.find("qvt1-port-wwn = \"20:00:00:11:22:33:44:56\";\n"), std::string::npos);
        if (*c.out) {
            // The newline in front ties the match to the start of a line: a search for "port-speed
            // = 8;" alone would also be satisfied by "qvt0-port-speed = 8;".
            EXPECT_NE(out.find(std::string("\n") + c.out), std::string::npos) << out;
        }
        load_text(out);  // and the rewrite reads back to the same text
        EXPECT_EQ(qvtl_config_render(), out);
    }
    // A global value is copied into every FC slot's field but remembered as global, so it is
    // written once without a prefix and not once for each port.
    load_text(wwns + "port-speed = 8;\n");
    EXPECT_EQ(qvtl_config_render().find("qvt0-port-speed"), std::string::npos);
    EXPECT_EQ(qvtl_config_ioc_slot(1)->speed, 8u);
    load_text(wwns + "qvt0-port-topology = \"p2p\";\n");
    // The word "p2p" is held as the number 5.
    EXPECT_EQ(qvtl_config_ioc_slot(0)->topology, 5u);
}

// Lines the writer does not regenerate survive a rewrite.
TEST(ConfigFormat, UnregeneratedLinesAreKept)
{
    // None of these keys is checked through a slot field; what matters is that their text is
    // carried along by the store, whether global, by adapter serial or by port.
    load_text("num-ios = 512;\nmsix-disable = 1;\npower = \"on\";\nadapter-SER1-power = \"off\";\n"
              "rzn0-port-mac = \"00:11:22:33:44:66\";\nrzn0-port-mtu = 9000;\n");
    std::string out = qvtl_config_render();
    for (const char *line : {"num-ios = 512;\n", "msix-disable = 1;\n", "power = \"on\";\n",
                             "adapter-SER1-power = \"off\";\n", "rzn0-port-mtu = 9000;\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // A second round shows that kept lines are neither doubled nor moved by being read again.
    load_text(out);
    EXPECT_EQ(qvtl_config_render(), out);
}

TEST(ConfigFormat, TextHelpers)
{
    char out[64];
    qvtl_config_filter_space(" \t\"abc\";\n", out, sizeof out);
    EXPECT_STREQ(out, "abc");
    // Text made only of characters that are trimmed comes out as one blank, not as an empty
    // string.
    qvtl_config_filter_space("\";\"", out, sizeof out);
    EXPECT_STREQ(out, " ");
    EXPECT_EQ(qvtl_config_get_num("8"), 8);
    // Decimal only: the "0x" adds nothing and the digits count as ten, not sixteen. Hexadecimal
    // values go through qvtl_config_hex. Trailing letters give 0, and only a null pointer gives
    // -1.
    EXPECT_EQ(qvtl_config_get_num("0x10"), 10);
    EXPECT_EQ(qvtl_config_get_num("12a"), 0);
    EXPECT_EQ(qvtl_config_get_num(nullptr), -1);
    // The key starts after the first "-" and ends before "=", so the later "-" in "port-speed"
    // stays part of it.
    qvtl_config_get_key('-', '=', "qvt3-port-speed = 8;", out, sizeof out);
    EXPECT_STREQ(out, "port-speed");
    // With a blank as the start mark the key is taken from the beginning of the line, which is how
    // a global line without a prefix is read.
    qvtl_config_get_key(' ', '=', "port-speed = 8;", out, sizeof out);
    EXPECT_STREQ(out, "port-speed");
    qvtl_config_get_data('=', "port-speed = \"8\";", out, sizeof out);
    EXPECT_STREQ(out, "8");
    EXPECT_EQ(qvtl_config_hex("0x1f"), 31);
    EXPECT_EQ(qvtl_wwn_convert(""), 0u);
    EXPECT_TRUE(qvtl_config_text_is_safe("port A-1"));
    // A quote or semicolon would end the value early in the file, and a newline would start a line
    // of its own; control characters are refused as well.
    for (const char *bad : {"a\"b", "a;b", "a\nb", "a\tb", "\x7f"})
        EXPECT_FALSE(qvtl_config_text_is_safe(bad)) << bad;
}

// Word-1 bits of the interrupt-moderation setter.
TEST(ConfigSetters, InterruptModeration)
{
    // Bit 0 is set when coalescing is off. Bits 1 and 2 mark a delay and a latency to be written,
    // and stay clear for 0 and for 1125 and 225. With coalescing off the stored delay is left
    // alone, even where its bit is set, as for 10.
    struct Case {
        qvt_boolean_t coalesce;
        uint16_t delay, latency;
        bool bit_coalesce, bit_delay, bit_latency;
        uint16_t stored_delay;
    } cases[] = {
        {QVT_TRUE, 1125, 225, false, false, false, 1125},
        {QVT_FALSE, 0, 0, true, false, false, 50},
        {QVT_FALSE, 10, 0, true, true, false, 50},
        {QVT_TRUE, 75, 15, false, true, true, 75},
    };
    for (const Case &c : cases) {
        qvtl_config_reset();
        // The handle carries just a type and a WWN, so these are what the setter has to find the
        // slot by.
        qvtl_t h{};
        h.ioc_type = QVT_IOC_TYPE_FC;
        h.pwwn = wwn("20:00:00:11:22:33:44:55");
        qvtl_config_ioc_add(h.pwwn);
        // No row passes 50, so finding it afterwards proves that the setter did not touch the
        // delay.
        qvtl_config_ioc_slot(0)->delay = 50;
        qvtl_config_iocfc_intr(&h, c.coalesce, c.delay, c.latency);
        const qvtl_ioc_config_t *s = qvtl_config_ioc_slot(0);
        EXPECT_EQ((s->flags[1] >> 0) & 1u, c.bit_coalesce ? 1u : 0u) << c.delay;
        EXPECT_EQ((s->flags[1] >> 1) & 1u, c.bit_delay ? 1u : 0u) << c.delay;
        EXPECT_EQ((s->flags[1] >> 2) & 1u, c.bit_latency ? 1u : 0u) << c.delay;
        EXPECT_EQ(s->delay, c.stored_delay);
    }
    // A global mark stays for an equal value and goes for a different one.
    load_text("qvt0-port-wwn = \"20:00:00:11:22:33:44:55\";\ndelay = 75;\n");
    qvtl_t h{};
    h.ioc_type = QVT_IOC_TYPE_FC;
    h.pwwn = wwn("20:00:00:11:22:33:44:55");
    // 75 equals the value of the global line, so that line is still written as it was.
    qvtl_config_iocfc_intr(&h, QVT_TRUE, 75, 15);
    EXPECT_NE(qvtl_config_render().find("\ndelay = 75;\n"), std::string::npos);
    // 5 differs from the global 75, so slot 0 now has a value of its own, written with the qvt0
    // prefix.
    qvtl_config_iocfc_intr(&h, QVT_TRUE, 5, 1);
    EXPECT_NE(qvtl_config_render().find("\nqvt0-delay = 5;\n"), std::string::npos);
}

TEST(ConfigSetters, NameSetterClearsOnEmptyAndRefusesUnsafeText)
{
    qvtl_config_reset();
    qvtl_t eth{};
    // An Ethernet port is found by its MAC address instead of a WWN, and its name goes to ethname,
    // apart from the FC port's name in the same slot.
    eth.ioc_type = QVT_IOC_TYPE_LL;
    eth.mac = mac_t{{0x0a, 1, 2, 3, 4, 5}};
    qvtl_config_ethioc_add(eth.mac);
    qvtl_config_ioc_name(&eth, "eth-port");
    EXPECT_NE(qvtl_config_render().find("rzn0-port-name = \"eth-port\";\n"), std::string::npos);
    // The quote would cut the value short in the file, so the call changes nothing and the earlier
    // name stays.
    qvtl_config_ioc_name(&eth, "bad\"name");
    EXPECT_STREQ(qvtl_config_ioc_slot(0)->ethname, "eth-port");
    qvtl_config_ioc_name(&eth, "");
    EXPECT_EQ(qvtl_config_render().find("rzn0-port-name"), std::string::npos);
}

// ---- The transaction over a simulated root ----------------------------------

class ConfigFile : public ::testing::Test {
protected:
    // Once the root is active, the library's "/etc/qvt.conf" means the file inside it. sim.read()
    // takes the same inner path, while direct system calls need the host path from conf().
    void SetUp() override { sim.activate(); }
    std::string conf() const { return sim.path("/etc/qvt.conf"); }
    SimRoot sim;
};

TEST_F(ConfigFile, MissingFileLoadsEmptyAndIsCreated0600)
{
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    EXPECT_EQ(qvtl_config_ioc_get_num(), 0);
    // A thread that waited for its own transaction would never wake, so this is refused. The first
    // transaction stays open, and the sync below still belongs to it.
    EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_FAILED);  // same thread: at once
    qvtl_config_ioc_add(wwn("20:00:00:11:22:33:44:55"));
    ASSERT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_OK);
    struct stat st;
    ASSERT_EQ(stat(conf().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(sim.read("/etc/qvt.conf").find("qvt0-port-wwn"), std::string::npos);
    EXPECT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_FAILED);  // no open transaction
}

TEST_F(ConfigFile, ExampleFileRewrittenUnchanged)
{
    write_host_file(conf(), kWorkedExample);
    // The inode number tells a replaced file from one left alone, even when the text is the same.
    struct stat before, after;
    ASSERT_EQ(stat(conf().c_str(), &before), 0);
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_OK);
    EXPECT_EQ(sim.read("/etc/qvt.conf"), kWorkedExample);
    ASSERT_EQ(stat(conf().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // nothing changed, nothing rewritten

    // A change is written through a new file.
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    qvtl_config_set_data(QVTL_CFG_PORT_SPEED, 1, "4");
    ASSERT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_OK);
    ASSERT_EQ(stat(conf().c_str(), &after), 0);
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_NE(sim.read("/etc/qvt.conf").find("qvt1-port-speed = 4;\n"), std::string::npos);
}

TEST_F(ConfigFile, FailedRewriteIsReportedAndLeavesTheOldFile)
{
    write_host_file(conf(), kWorkedExample);
    // The names in the root's /etc.
    auto etc = [&] {
        // Hidden names are passed over, "." and ".." with them. A directory that cannot be opened
        // gives an empty set.
        std::set<std::string> names;
        DIR *d = opendir(sim.path("/etc").c_str());
        while (struct dirent *e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        if (d)
            closedir(d);
        return names;
    };
    const std::set<std::string> before = etc();
    // Without this, two failed listings would compare as equal and the check for leftovers would
    // prove nothing.
    ASSERT_EQ(before.count("qvt.conf"), 1u);
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        // The rename is the step that puts the new file in place, so the failure comes when the
        // temporary file already exists and has to be removed.
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    // An unchanged store is not written at all, so without this addition the rename would not be
    // reached.
    qvtl_config_ioc_add(wwn("20:00:00:11:22:33:44:99"));
    EXPECT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_CNFG_FAILED);
    EXPECT_EQ(sim.read("/etc/qvt.conf"), kWorkedExample);
    // No temporary file is left behind, and the lock is free again.
    EXPECT_EQ(etc(), before);
    // A transaction still open on this thread would give QVT_STATUS_FAILED here, so success shows
    // that the failed sync closed it too.
    EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    qvtl_config_unload();
}

// Temporary files of a rewrite that was killed are removed at the next load;
// files that merely look alike stay.
TEST_F(ConfigFile, LeftoverTemporaryFilesAreRemovedUnderTheLock)
{
    write_host_file(conf(), kWorkedExample);
    // A leftover is the file's own name, a dot and exactly six letters or digits.
    const char *stale[] = {"/etc/qvt.conf.Ab3xY9", "/etc/qvt.conf.000000"};
    // Each name misses that pattern in one way: four characters, five characters, a "-" among the
    // six, or another base name.
    const char *kept[] = {"/etc/qvt.conf.keep", "/etc/qvt.conf.Ab3xY", "/etc/qvt.conf.Ab3x-9",
                          "/etc/other.conf.Ab3xY9"};
    for (const char *f : stale)
        write_host_file(sim.path(f), "half");
    for (const char *f : kept)
        write_host_file(sim.path(f), "mine");
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    // Ends the transaction without writing, so the removals checked below are the work of the load
    // alone.
    qvtl_config_unload();
    struct stat st;
    for (const char *f : stale)
        EXPECT_NE(stat(sim.path(f).c_str(), &st), 0) << f;
    for (const char *f : kept)
        EXPECT_EQ(sim.read(f), "mine") << f;
    EXPECT_EQ(sim.read("/etc/qvt.conf"), kWorkedExample);
}

// Behind a symbolic link the target is rewritten in its own directory: the
// link stays, the target holds the change, and the lock still guards it.
TEST_F(ConfigFile, LinkedFileKeepsTheLinkAndUpdatesTheTarget)
{
    ASSERT_EQ(mkdir(sim.path("/var").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(sim.path("/var/qvt").c_str(), 0755), 0);
    write_host_file(sim.path("/var/qvt/qvt.conf"), kWorkedExample);
    // A leftover beside the target, not beside the link: the cleanup has to look in the directory
    // the link leads to.
    write_host_file(sim.path("/var/qvt/qvt.conf.Zz0000"), "half");
    struct Case {
        const char *link;  // as the link holds it: relative or a path inside the root
    } cases[] = {{"../var/qvt/qvt.conf"}, {"/var/qvt/qvt.conf"}};
    int speed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        // Removes the link of the round before; in the first round there may be nothing to remove,
        // so the result is not checked.
        unlink(conf().c_str());
        ASSERT_EQ(symlink(c.link, conf().c_str()), 0);
        // Another holder of the target's lock is seen through the link.
        int held = open(sim.path("/var/qvt/qvt.conf").c_str(), O_RDWR);
        ASSERT_GE(held, 0);
        // The lock is taken on the target by its host path, because the kernel would follow the
        // second link to the host's own /var and not into the root.
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_EFOPEN);
        // Closing the only descriptor releases the flock; the next load depends on it.
        close(held);
        ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
        EXPECT_EQ(qvtl_config_ioc_get_num(), 2);  // read through the link
        // The speed is 2 in the first round and 3 in the second, so each sync has a real change to
        // write and each check finds its own round's value.
        qvtl_config_set_data(QVTL_CFG_PORT_SPEED, 1, std::to_string(++speed).c_str());
        ASSERT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_OK);

        struct stat st;
        // lstat looks at the link itself, where stat would report the target and hide a link
        // replaced by a plain file.
        ASSERT_EQ(lstat(conf().c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // readlink does not terminate what it stores, so the buffer starts zeroed and its last
        // byte is held back.
        char target[256] = {};
        ASSERT_GT(readlink(conf().c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, c.link);
        std::string text = sim.read("/var/qvt/qvt.conf");
        EXPECT_NE(text.find("qvt1-port-speed = " + std::to_string(speed) + ";\n"),
                  std::string::npos);
        EXPECT_EQ(stat(sim.path("/var/qvt/qvt.conf.Zz0000").c_str(), &st), -1);
        EXPECT_EQ(stat(sim.path("/etc/qvt.conf.Zz0000").c_str(), &st), -1);
    }
    // A link that points at itself is refused, not followed for ever.
    unlink(conf().c_str());
    ASSERT_EQ(symlink("qvt.conf", conf().c_str()), 0);
    EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_EFOPEN);
}

TEST_F(ConfigFile, LockHeldByAnotherProcessGivesEfopen)
{
    int fd = open(conf().c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // another open file description: another holder
    // A lock held elsewhere is told apart by its status: QVT_STATUS_EFOPEN here, QVT_STATUS_FAILED
    // for a second load on the thread that already has the transaction.
    EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_EFOPEN);
    close(fd);
    EXPECT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    qvtl_config_unload();
}

// Another thread waits for the open transaction instead of failing.
TEST_F(ConfigFile, SecondThreadWaitsForTheTransaction)
{
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    qvtl_config_ioc_add(wwn("20:00:00:00:00:00:00:01"));
    // Both start with values that a successful load cannot leave, so a thread that got nowhere is
    // noticed.
    qvt_status_t other = QVT_STATUS_FAILED;
    int slots_seen = -1;
    // Load, change and sync all run on this thread, because an open transaction belongs to the
    // thread that loaded it.
    std::thread t([&] {
        other = qvtl_config_load("/etc/qvt.conf");
        slots_seen = qvtl_config_ioc_get_num();
        qvtl_config_ioc_add(wwn("20:00:00:00:00:00:00:02"));
        qvtl_config_sync("/etc/qvt.conf");
    });
    // Gives the thread time to reach its load while the transaction is open. If it is late, it
    // simply loads after the sync and the checks hold all the same.
    usleep(20000);
    ASSERT_EQ(qvtl_config_sync("/etc/qvt.conf"), QVT_STATUS_OK);
    // The two results are plain variables written by the thread, so they may be read only after
    // the join.
    t.join();
    EXPECT_EQ(other, QVT_STATUS_OK);
    EXPECT_EQ(slots_seen, 1);  // it loaded what the first transaction wrote
    std::string text = sim.read("/etc/qvt.conf");
    EXPECT_NE(text.find("20:00:00:00:00:00:00:01"), std::string::npos);
    EXPECT_NE(text.find("20:00:00:00:00:00:00:02"), std::string::npos);
}

// Two processes each registering many WWNs lose none of them.
TEST_F(ConfigFile, TwoProcessesLoseNoChange)
{
    // Each lock attempt waits a simulated second: 20 ms gives the other
    // process over a second to finish its change on a loaded machine.
    ASSERT_TRUE(qvtsim::set_sleep_ms_per_second(sim.root(), 20));
    const int per_process = 50;
    pid_t pids[2];
    for (int p = 0; p < 2; p++) {
        pids[p] = fork();
        ASSERT_GE(pids[p], 0);
        if (pids[p] == 0) {
            // A failed expectation in the child would not reach the parent's test result, so
            // failures are counted and reported through the exit status.
            int failures = 0;
            for (int k = 0; k < per_process; k++) {
                if (qvtl_config_load("/etc/qvt.conf") != QVT_STATUS_OK) {
                    failures++;
                    // No transaction was opened, so there is nothing to change or sync in this
                    // round.
                    continue;
                }
                char text[32];
                // The process and the round make each WWN unique: process 1 in round 49 gives one
                // ending in 01:31. A lost update therefore shows up as a missing slot.
                snprintf(text, sizeof text, "20:00:00:00:00:00:%02x:%02x", p, k);
                qvtl_config_ioc_add(qvtl_wwn_convert(text));
                if (qvtl_config_sync("/etc/qvt.conf") != QVT_STATUS_OK)
                    failures++;
                // The pauses of 500 and 800 microseconds leave the lock free between rounds and
                // keep the two processes from running in step.
                usleep(500 + 300 * p);
            }
            // _exit keeps the child from going on with the parent's test and from running the exit
            // handlers it inherited.
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(qvtl_config_load("/etc/qvt.conf"), QVT_STATUS_OK);
    // Fifty WWNs from each process make 100 slots; fewer would mean that one process wrote over
    // the other's change.
    EXPECT_EQ(qvtl_config_ioc_get_num(), 2 * per_process);
    qvtl_config_unload();
}

}  // namespace
