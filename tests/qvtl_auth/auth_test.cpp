// FC-SP authentication settings over the simulator: the secret's codes, what
// reaches the driver, the journal and the configuration file, and the
// attributes and counters the simulated driver keeps.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ops_fixture.h"
#include "qvt_auth_records.h"
#include "qvtl_auth.h"
#include "qvtl_config.h"

namespace {

const uint32_t kSecretCode = QVT_IOCMD_AUTH_SET_SECRETSTRING;

// ---- The scramble --------------------------------------------------------

// Codes worked out from the steps with exponent 19 and modulus 64499. For
// 'a' (97): r = 97, x = 9409; r = 912673 mod 64499 = 9687, x = 36653; then
// x = 57237, 40961; r = 9687 * 40961 mod 64499 = 55858. Bytes above 127 are
// widened as signed: 200 becomes 0xFFFFFFC8, whose first square wraps to
// 56 * 56 = 3136; 255 becomes 0xFFFFFFFF = 43384 mod 64499, whose square
// wraps to 1, so the code stays 43384.
TEST(AuthScramble, CodesOfTheSteps)
{
    const struct {
        uint8_t ch;
        uint32_t code;
    } kCodes[] = {{0, 0},       {1, 1},       {'0', 14763}, {'Z', 41955},
                  {'a', 55858}, {128, 58677}, {200, 8373},  {255, 43384}};
    for (const auto &c : kCodes)
        EXPECT_EQ(qvtl_auth_scramble(c.ch), c.code) << (int)c.ch;
}

TEST(AuthScramble, EveryByteHasItsOwnCode)
{
    std::set<uint32_t> codes;
    for (unsigned b = 0; b < 256; b++) {
        uint32_t code = qvtl_auth_scramble((uint8_t)b);
        EXPECT_LT(code, 64499u);
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 256u);
}

// ---- Over the simulator ----------------------------------------------------

class Auth : public OpsSim {
protected:
    void SetUp() override
    {
        OpsSim::SetUp();
        fcoe1 = qvtl_adapter_get_ioc_by_str("0000:05:00.1");
        ASSERT_TRUE(fcoe1);
    }

    // The configuration slot ("qvtN") of a handle, found by its port WWN.
    std::string slot_of(const qvtl_t *h) const
    {
        char wwn[32];
        qvtl_wwn_to_text(h->pwwn, wwn);
        std::smatch m;
        std::string text = conf();
        std::regex line("(qvt[0-9]+)-port-wwn = \"" + std::string(wwn) + "\";");
        return std::regex_search(text, m, line) ? m[1].str() : "";
    }
    // The value of a slot's key in the file, "" when it has no line.
    std::string line_value(const std::string &slot, const std::string &key) const
    {
        std::smatch m;
        std::string text = conf();
        std::regex line("\n" + slot + "-" + key + " = (.*);\n");
        return std::regex_search(text, m, line) ? m[1].str() : "";
    }
    Json::Value auth_state(const std::string &pci) const
    {
        Json::Value s = state();
        for (const Json::Value &fn : s["functions"])
            if (fn["pci"].asString() == pci)
                return fn["auth"];
        return Json::Value();
    }
    qvtl_t *fcoe1 = nullptr;
};

std::string hex_of(const std::string &s)
{
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Every regular file under `dir`, with its contents.
void each_file(const std::string &dir, const std::function<void(const std::string &)> &fn)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            each_file(path, fn);
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            fn(text.str());
        }
    }
    closedir(d);
}

TEST_F(Auth, SecretGoesAsCodesBesideTheClearTextAndOnlyTheCodesStay)
{
    const std::string secret = "Qz7#abc";
    ASSERT_EQ(qvtl_auth_set_secretstring(fc1, "abc"), QVT_STATUS_OK);
    auto cmds = sent(kSecretCode);
    ASSERT_EQ(cmds.size(), 1u);
    const std::vector<uint8_t> &p = cmds[0].payload;
    ASSERT_EQ(p.size(), 1288u);
    EXPECT_EQ(u16_at(p, 6), 3u);
    EXPECT_EQ(u32_at(p, 8), qvtl_auth_scramble('a'));
    EXPECT_EQ(u32_at(p, 12), qvtl_auth_scramble('b'));
    EXPECT_EQ(u32_at(p, 16), qvtl_auth_scramble('c'));
    EXPECT_EQ(u32_at(p, 20), 0u);
    // The journal keeps the clear-text field, as zeros.
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 1032, p.end()), std::vector<uint8_t>(256, 0));
    // The driver checked the codes against the clear text it received.
    Json::Value a = auth_state("0000:04:00.1");
    EXPECT_TRUE(a["text_checked"].asBool());
    ASSERT_EQ(a["codes"].size(), 3u);
    EXPECT_EQ(a["codes"][0].asUInt(), qvtl_auth_scramble('a'));

    std::string slot = slot_of(fc1);
    ASSERT_FALSE(slot.empty()) << conf();
    char codes[64];
    snprintf(codes, sizeof codes, "\"%u,%u,%u\"", qvtl_auth_scramble('a'), qvtl_auth_scramble('b'),
             qvtl_auth_scramble('c'));
    EXPECT_EQ(line_value(slot, "auth-encrypt"), codes);

    // A secret of its own, then: its text is in no file of the root, neither
    // as text nor as the journal's hex.
    ASSERT_EQ(qvtl_auth_set_secretstring(fcoe1, secret.c_str()), QVT_STATUS_OK);
    int files = 0;
    each_file(sim.root(), [&](const std::string &text) {
        files++;
        EXPECT_EQ(text.find(secret), std::string::npos);
        EXPECT_EQ(text.find(hex_of(secret)), std::string::npos);
    });
    EXPECT_GT(files, 3);
}

TEST_F(Auth, SixCharacterSecretIsRecordedAsSixNumbersInA0600File)
{
    // The file starts wider than it may be: the rewrite narrows it.
    ASSERT_EQ(qvtl_auth_set_policy(fc1, QVT_TRUE), QVT_STATUS_OK);
    ASSERT_EQ(chmod(sim.path("/etc/qvt.conf").c_str(), 0644), 0);
    ASSERT_EQ(qvtl_auth_set_secretstring(fc1, "s3cr#t"), QVT_STATUS_OK);
    std::string value = line_value(slot_of(fc1), "auth-encrypt");
    EXPECT_TRUE(std::regex_match(value, std::regex("\"[0-9]+(,[0-9]+){5}\""))) << conf();
    struct stat st;
    ASSERT_EQ(stat(sim.path("/etc/qvt.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Auth, FailedRewriteIsReportedAndTheOldFileStays)
{
    ASSERT_EQ(qvtl_auth_set_secretstring(fc1, "abc"), QVT_STATUS_OK);
    std::string before = conf();
    ASSERT_TRUE(qvtsim::update_state(sim.root(), [](Json::Value &s) {
        s["control"]["fail"]["rename"] = EIO;
        return true;
    }));
    EXPECT_EQ(qvtl_auth_set_secretstring(fc1, "abcd"), QVT_STATUS_CNFG_FAILED);
    EXPECT_EQ(conf(), before);
    EXPECT_EQ(auth_state("0000:04:00.1")["codes"].size(), 4u);  // the driver has it
}

TEST_F(Auth, EmptySecretClearsTheSlotsLine)
{
    std::string slot = slot_of(fc1);
    for (const char *none : {(const char *)nullptr, ""}) {
        ASSERT_EQ(qvtl_auth_set_secretstring(fc1, "abc"), QVT_STATUS_OK);
        ASSERT_FALSE(line_value(slot, "auth-encrypt").empty());
        sim.clear_journal();
        ASSERT_EQ(qvtl_auth_set_secretstring(fc1, none), QVT_STATUS_OK);
        auto cmds = sent(kSecretCode);
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(u16_at(cmds[0].payload, 6), 0u);
        EXPECT_EQ(std::vector<uint8_t>(cmds[0].payload.begin() + 8, cmds[0].payload.end()),
                  std::vector<uint8_t>(1280, 0));
        EXPECT_EQ(line_value(slot, "auth-encrypt"), "") << conf();
        EXPECT_EQ(auth_state("0000:04:00.1")["codes"].size(), 0u);
    }
}

TEST_F(Auth, SecretOverTheStoresRoomIsRefusedUnsent)
{
    std::string slot = slot_of(fc1);
    // '~' has a five-digit code, so 85 of them fill 509 characters.
    ASSERT_GE(qvtl_auth_scramble('~'), 10000u);
    std::string longest(85, '~');
    ASSERT_EQ(qvtl_auth_set_secretstring(fc1, longest.c_str()), QVT_STATUS_OK);
    std::string value = line_value(slot, "auth-encrypt");
    EXPECT_EQ(std::count(value.begin(), value.end(), ','), 84) << value;
    EXPECT_EQ(value.size(), 509u + 2);

    sim.clear_journal();
    std::string before = conf();
    EXPECT_EQ(qvtl_auth_set_secretstring(fc1, (longest + "~").c_str()), QVT_STATUS_EINVAL);
    EXPECT_TRUE(sent(kSecretCode).empty());
    EXPECT_EQ(conf(), before);
}

// The four settings: each reaches the driver and then the slot's line.
struct SettingCase {
    const char *name;
    uint32_t code;
    std::function<qvt_status_t(qvtl_t *)> set;
    uint32_t sent_value;
    const char *key;
    const char *line;  // the slot's value
};

const SettingCase kSettings[] = {
    {"policy", QVT_IOCMD_AUTH_SET_POLICY,
     [](qvtl_t *h) { return qvtl_auth_set_policy(h, QVT_TRUE); }, 1, "auth-policy", "\"on\""},
    {"algo", QVT_IOCMD_AUTH_SET_ALGO,
     [](qvtl_t *h) { return qvtl_auth_set_algo(h, QVT_AUTH_ALGO_SHA1); }, 2, "auth-algo",
     "\"sha1\""},
    {"group", QVT_IOCMD_AUTH_SET_GROUP,
     [](qvtl_t *h) { return qvtl_auth_set_group(h, QVT_AUTH_GROUP_DH1536); }, 8, "auth-group", "8"},
    {"source", QVT_IOCMD_AUTH_SET_SECRETSOURCE,
     [](qvtl_t *h) { return qvtl_auth_set_secretsource(h, QVT_AUTH_SECSRC_RADIUS); }, 2,
     "auth-secretsource", "\"RADIUS\""},
};

void PrintTo(const SettingCase &c, std::ostream *os)
{
    *os << c.name;
}

class AuthSettings : public Auth, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(AuthSettings, AcceptedSettingIsRecordedRefusedOneIsNot)
{
    const SettingCase &c = GetParam();
    // The second FCoE function, on the FC character device.
    std::string slot = slot_of(fcoe1);
    ASSERT_FALSE(slot.empty()) << conf();
    ASSERT_EQ(c.set(fcoe1), QVT_STATUS_OK);
    auto cmds = sent(c.code);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), c.sent_value);
    EXPECT_EQ(line_value(slot, c.key), c.line) << conf();

    // Refused by the driver: nothing recorded.
    ASSERT_TRUE(qvtsim::force_status(sim.root(), c.code, QVT_STATUS_DEVBUSY));
    std::string before = conf();
    EXPECT_EQ(c.set(fc1), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(conf(), before);
    ASSERT_TRUE(qvtsim::clear_forced(sim.root()));

    // The FC adapter's port 0 sits on a bsg node, where the command has no
    // number: refused by the transport, unsent.
    sim.clear_journal();
    EXPECT_EQ(c.set(fc0), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_TRUE(sent(c.code).empty());
    EXPECT_EQ(conf(), before);
}

INSTANTIATE_TEST_SUITE_P(Each, AuthSettings, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(Auth, PolicyLikeTheGlobalLineKeepsItAnotherSplitsIt)
{
    // The policy as one global line for every slot.
    ASSERT_EQ(qvtl_auth_set_algo(fc1, QVT_AUTH_ALGO_MD5), QVT_STATUS_OK);  // the file exists
    std::string text = conf() + "auth-policy = \"on\";\n";
    std::ofstream(sim.path("/etc/qvt.conf"), std::ios::trunc) << text;
    std::string slot = slot_of(fc1);

    ASSERT_EQ(qvtl_auth_set_policy(fc1, QVT_TRUE), QVT_STATUS_OK);
    EXPECT_NE(conf().find("\nauth-policy = \"on\";"), std::string::npos) << conf();
    EXPECT_EQ(line_value(slot, "auth-policy"), "");

    ASSERT_EQ(qvtl_auth_set_policy(fc1, QVT_FALSE), QVT_STATUS_OK);
    EXPECT_EQ(conf().find("\nauth-policy ="), std::string::npos) << conf();
    EXPECT_EQ(line_value(slot, "auth-policy"), "");  // off is the default
    EXPECT_EQ(line_value(slot_of(fc0), "auth-policy"), "\"on\"") << conf();
}

TEST_F(Auth, AttributesFollowTheSettings)
{
    qvt_auth_attr_t a;
    ASSERT_EQ(qvtl_auth_get_attr(fcoe1, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.status, QVT_AUTH_STATUS_NONE);
    EXPECT_EQ(a.algo, QVT_AUTH_ALGO_MS);
    EXPECT_EQ(a.dh_grp, QVT_AUTH_GROUP_DH1024);
    EXPECT_EQ(a.secret_set, 0);

    ASSERT_EQ(qvtl_auth_set_policy(fcoe1, QVT_TRUE), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_auth_get_attr(fcoe1, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.status, QVT_AUTH_FAILED);
    EXPECT_EQ(a.rjt_code, QVT_AUTH_RJT_CODE_AUTH_FAILURE);

    ASSERT_EQ(qvtl_auth_set_secretstring(fcoe1, "fabric"), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_auth_set_algo(fcoe1, QVT_AUTH_ALGO_SM), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_auth_get_attr(fcoe1, &a), QVT_STATUS_OK);
    EXPECT_EQ(a.status, QVT_AUTH_SUCCESS);
    EXPECT_EQ(a.neg_algo, QVT_AUTH_ALGO_SHA1);
    EXPECT_EQ(a.secret_set, 1);
    EXPECT_EQ(a.rjt_code, 0u);

    // A refusal still copies the reply's record out.
    memset(&a, 0xAB, sizeof a);
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_AUTH_GET_ATTR, QVT_STATUS_DEVBUSY));
    EXPECT_EQ(qvtl_auth_get_attr(fcoe1, &a), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(a.status, 0u);
}

TEST_F(Auth, CountersAdvanceAndReset)
{
    const qvtl_stats_t *desc = nullptr;
    qvt_auth_stats_t first, second;
    ASSERT_EQ(qvtl_auth_get_stats(fc1, &desc, &first), QVT_STATUS_OK);
    EXPECT_EQ(desc, &qvtl_qvt_auth_stats);
    ASSERT_EQ(qvtl_auth_get_stats(fc1, nullptr, &second), QVT_STATUS_OK);
    EXPECT_GT(second.auth_failures, first.auth_failures);
    EXPECT_GT(first.auth_tx_stats.dhchap_successes, 0u);

    ASSERT_EQ(qvtl_auth_reset_stats(fc1), QVT_STATUS_OK);
    ASSERT_EQ(qvtl_auth_get_stats(fc1, nullptr, &second), QVT_STATUS_OK);
    EXPECT_EQ(second.auth_failures, 0u);
    EXPECT_LT(second.auth_successes, first.auth_successes);
    EXPECT_EQ(qvtl_auth_reinit(fc1), QVT_STATUS_OK);

    // No descriptor when the command never reached the driver; one when the
    // driver answered, even with a refusal.
    desc = nullptr;
    EXPECT_EQ(qvtl_auth_get_stats(fc0, &desc, &second), QVT_STATUS_CMD_NOTSUPP);
    EXPECT_EQ(desc, nullptr);
    ASSERT_TRUE(qvtsim::force_status(sim.root(), QVT_IOCMD_AUTH_GET_STATS, QVT_STATUS_DEVBUSY));
    EXPECT_EQ(qvtl_auth_get_stats(fc1, &desc, &second), QVT_STATUS_DEVBUSY);
    EXPECT_EQ(desc, &qvtl_qvt_auth_stats);
}

TEST_F(Auth, RecordedCodesGoAloneAndNothingIsRecorded)
{
    ASSERT_EQ(qvtl_auth_set_secretstring(fc1, "abc"), QVT_STATUS_OK);
    std::string before = conf();
    const uint32_t codes[] = {qvtl_auth_scramble('x'), qvtl_auth_scramble('y')};
    sim.clear_journal();
    ASSERT_EQ(qvtl_auth_set_encryptstring(fc1, codes, 2), QVT_STATUS_OK);
    auto cmds = sent(kSecretCode);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(u16_at(cmds[0].payload, 6), 2u);
    EXPECT_EQ(u32_at(cmds[0].payload, 8), codes[0]);
    EXPECT_EQ(u32_at(cmds[0].payload, 16), 0u);
    EXPECT_EQ(conf(), before);
    Json::Value a = auth_state("0000:04:00.1");
    EXPECT_FALSE(a["text_checked"].asBool());
    EXPECT_EQ(a["codes"][1].asUInt(), codes[1]);

    sim.clear_journal();
    uint32_t many[257] = {};
    EXPECT_EQ(qvtl_auth_set_encryptstring(fc1, many, 257), QVT_STATUS_EINVAL);
    EXPECT_TRUE(sent(kSecretCode).empty());
}

// The simulated driver checks the codes with its own copy of the scramble.
TEST_F(Auth, DriverRefusesCodesThatDoNotMatch)
{
    uint32_t not_a_code = 0;
    std::set<uint32_t> codes;
    for (unsigned b = 0; b < 256; b++)
        codes.insert(qvtl_auth_scramble((uint8_t)b));
    while (codes.count(not_a_code))
        not_a_code++;

    qvtl_cmd<qvt_ioctl_auth_secretstring_t> c;
    c.rec.qvtd_num = (uint16_t)fc1->instance;
    c.rec.len = 3;
    memcpy(c.rec.secret, "abc", 3);
    c.rec.encrypt[0] = qvtl_auth_scramble('a');
    c.rec.encrypt[1] = qvtl_auth_scramble('b');
    c.rec.encrypt[2] = qvtl_auth_scramble('d');
    EXPECT_EQ(qvtl_send(fc1, kSecretCode, c), QVT_STATUS_EINVAL);
    memset(c.rec.secret, 0, sizeof c.rec.secret);
    c.rec.encrypt[2] = not_a_code;
    EXPECT_EQ(qvtl_send(fc1, kSecretCode, c), QVT_STATUS_EINVAL);
    EXPECT_EQ(auth_state("0000:04:00.1")["codes"].size(), 0u);
}

}  // namespace
