// The configuration file: values, defaults and the exact messages of bad lines.
#include "test_server.h"

#include <gtest/gtest.h>

namespace {

// Checks the configuration reader in two ways. Files it accepts are read in the test's own process
// into a server made afresh for each test, and the fields are compared afterwards. Files with a
// bad value go to the demo server run as a separate program, because the reader ends the process
// on them and would take the test down too. Each test writes its files into a scratch folder of
// its own.
class Configuration : public ::testing::Test {
protected:
    void SetUp() override
    {
        MIMETypeInit();
        ServerCreate(&srv, "HTTPServer", 80, "../htdocs", nullptr, "0.0.0.0");
    }
    void TearDown() override { ServerFree(&srv); }

    // Each call replaces the same tarsel.conf, so a path returned earlier then names the new text.
    // A program started on one text has to be done with it before the next call.
    std::string write(const std::string &text)
    {
        EXPECT_TRUE(dir.write("tarsel.conf", text));
        return dir.root() + "/tarsel.conf";
    }

    qvttest::TempRoot dir;
    TServer srv;
};

TEST_F(Configuration, MissingFileKeepsTheDefaults)
{
    // A file that can't be read makes the reader return false, where a bad value would end the
    // process. The port and path checked below are the ones SetUp gave; the other values come from
    // ServerCreate alone.
    EXPECT_FALSE(ConfReadServerFile((dir.root() + "/none.conf").c_str(), &srv));
    EXPECT_EQ(srv.port, 80);
    EXPECT_STREQ(srv.filespath, "../htdocs");
    EXPECT_EQ(srv.timeout, 15u);
    EXPECT_EQ(srv.keepalivetimeout, 15u);
    EXPECT_EQ(srv.keepalivemaxconn, 30u);
    EXPECT_EQ(srv.uploadspace, 1024u);
    EXPECT_EQ(srv.uploadfiles, 1000u);
    EXPECT_EQ(srv.accesslog.filesize, 20u * 1024 * 1024);
    EXPECT_EQ(srv.accesslog.files, 5u);
    EXPECT_FALSE(srv.secure);
}

TEST_F(Configuration, ValuesAreApplied)
{
    // The folder and the MIME types file must exist before the reading, since a Path or MimeTypes
    // value that can't be used ends the process.
    ASSERT_TRUE(dir.mkdirs("docs"));
    ASSERT_TRUE(
        dir.write("mime.types", "text/html html htm\r\n# comment\napplication/x-nothing\n"));
    // Keys are written in mixed case, and several come twice to show that the later value wins:
    // UploadSpace 0 is accepted, then 2048 replaces it. LogFiles 1000 is the highest count
    // allowed.
    std::string text = "# settings\n"
                       "Port 8080 # the plain port\n"
                       "\t \n"
                       "PATH " +
                       dir.root() +
                       "/docs\n"
                       "Default index.html\n"
                       "default main.html  start.html\n"
                       "KeepAlive 7\r\n"
                       "TimeOut 20\n"
                       "SecureServer yes#no blank before the comment\n"
                       "SecurePort 8443\n"
                       "AdvertiseServer NO\n"
                       "UploadSpace 0\n"
                       "uploadspace 2048\n"
                       "UploadFiles 0\n"
                       "uploadfiles 5\n"
                       "LogFileSize 3MB\n"
                       "logfilesize 512kb \n"
                       "LogFiles 1000\n"
                       "logfiles 3\n"
                       "MimeTypes " +
                       dir.root() + "/mime.types\n";
    ASSERT_TRUE(ConfReadServerFile(write(text).c_str(), &srv));
    EXPECT_EQ(srv.port, 8080);
    EXPECT_EQ(std::string(srv.filespath), dir.root() + "/docs");
    // Default lines add up instead of replacing each other: index.html from the first, then
    // main.html and start.html from the second, which puts start.html at index 2.
    ASSERT_EQ(srv.defaultfilenames.size, 3);
    EXPECT_STREQ(static_cast<char *>(srv.defaultfilenames.item[2]), "start.html");
    EXPECT_EQ(srv.keepalivemaxconn, 7u);
    EXPECT_EQ(srv.timeout, 20u);
    // TimeOut sets this limit as well as the request timeout, while KeepAlive sets only the number
    // of connections.
    EXPECT_EQ(srv.keepalivetimeout, 20u);
    EXPECT_TRUE(srv.secure);
    EXPECT_EQ(srv.secureport, 8443);
    EXPECT_FALSE(srv.advertise);
    EXPECT_EQ(srv.uploadspace, 2048u);
    EXPECT_EQ(srv.uploadfiles, 5u);
    EXPECT_EQ(srv.accesslog.filesize, 512u * 1024);
    EXPECT_EQ(srv.accesslog.files, 3u);
    EXPECT_STREQ(MIMETypeFromExt("htm"), "text/html");
}

TEST_F(Configuration, BadLinesEndTheProcessWithTheirMessage)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"KeepAlive 0\n", "Invalid KeepAlive value '0'\n"},
        {"TimeOut 3601\n", "Invalid TimeOut value '3601'\n"},
        {"Port 65536\n", "Invalid port '65536'\n"},
        {"Port x\n", "Invalid port 'x'\n"},
        {"SecurePort 0\n", "Invalid SecurePort '0'\n"},
        {"UploadSpace -1\n", "Invalid UploadSpace value '-1'\n"},
        {"UploadSpace lots\n", "Invalid UploadSpace value 'lots'\n"},
        {"UploadFiles -1\n", "Invalid UploadFiles value '-1'\n"},
        {"UploadFiles 2147483648\n", "Invalid UploadFiles value '2147483648'\n"},
        {"LogFileSize 0\n", "Invalid LogFileSize value '0'\n"},
        {"LogFileSize -1MB\n", "Invalid LogFileSize value '-1MB'\n"},
        {"LogFileSize 5 MB\n", "Invalid LogFileSize value '5 MB'\n"},
        {"LogFileSize 5TB\n", "Invalid LogFileSize value '5TB'\n"},
        {"LogFileSize 2147483648\n", "Invalid LogFileSize value '2147483648'\n"},
        {"LogFiles 0\n", "Invalid LogFiles value '0'\n"},
        {"LogFiles 1001\n", "Invalid LogFiles value '1001'\n"},
        {"SecureServer yes #comment\n", "Invalid boolean value for SecureServer option\n"},
        {"AdvertiseServer maybe\n", "Invalid boolean value for AdvertiseServer option\n"},
        {"Path /no/such/dir\n", "Invalid path '/no/such/dir'\n"},
        {"MimeTypes /no/such/file\n", "Can't read MIME Types file '/no/such/file'\n"},
        {"User no-such-user-here\n", "Unknown user 'no-such-user-here'\n"},
        {"ServerRoot /no/such/dir\n", "Invalid server root '/no/such/dir'\n"},
        {"#1\n\n# 3\nPort 1\n\n\nBogus value\n", "Invalid option 'Bogus' at line 7\n"},
    };
    for (const Case &c : cases) {
        std::string output;
        int status = RunProgram(
            {DemoServerPath(), "-c", write(c.text), "-p", "0", "-b", "127.0.0.1", "-r", dir.root()},
            &output, 20000);
        EXPECT_EQ(status, 1) << c.text;
        // The whole output is compared, so the program may print nothing besides the message.
        EXPECT_EQ(output, c.message) << c.text;
    }
}

TEST_F(Configuration, BadPidFileOnlyReports)
{
    std::string output;
    int status = RunProgram({DemoServerPath(), "-c", write("PidFile /no/such/dir/pid\n"), "-p", "0",
                             "-b", "127.0.0.1", "-r", dir.root()},
                            &output, 1500);
    EXPECT_EQ(status, -2) << "the server goes on and keeps running";
    // Searching backwards from position 0 matches only at the start, so the server may print more
    // after the message.
    EXPECT_EQ(output.rfind("Bad PidFile value '/no/such/dir/pid'\n", 0), 0u) << output;
}

}  // namespace
