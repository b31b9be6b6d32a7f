// The proxy the diagnosis tests stand behind: tinyproxy in front of the
// server kit's Apache, seen by curl itself.
#include "cloudsync/TinyProxy.h"

#include <gtest/gtest.h>

namespace {

// curl's status for url through proxy ("" for none), e.g. "200" or "407".
std::string CurlStatus(const std::string& url, const std::string& proxy, const std::string& credentials = {})
{
    QStringList args {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20"};
    if (!proxy.empty())
        args << "-x" << QString::fromStdString(proxy);
    if (!credentials.empty())
        args << "-U" << QString::fromStdString(credentials);
    args << QString::fromStdString(url);
    QByteArray out;
    RunProgram("curl", args, {}, &out);
    return out.toStdString();
}

} // namespace

TEST(TinyProxy, ServesTheKitsTestPageAndAsksForItsPasswordWhenItHasOne)
{
    DavServer server;
    ASSERT_TRUE(server.Start());
    const std::string page = server.url() + "/proxytest/index.html";
    TinyProxy open;
    TinyProxy guarded("alice", "s3cret");
    ASSERT_TRUE(open.Start());
    ASSERT_TRUE(guarded.Start());

    EXPECT_EQ(CurlStatus(page, ""), "200");
    EXPECT_EQ(CurlStatus(page, open.url()), "200");
    EXPECT_EQ(CurlStatus(page, guarded.url()), "407");
    // This tinyproxy refuses a wrong pair with 401 (later ones with 407).
    EXPECT_EQ(CurlStatus(page, guarded.url(), "alice:wrong"), "401");
    EXPECT_EQ(CurlStatus(page, guarded.url(), "alice:s3cret"), "200");
    EXPECT_EQ(open.Requests(QString::fromStdString("GET " + page)), 1);
    EXPECT_EQ(guarded.Requests(QString::fromStdString("GET " + page)), 3);
    // The group folders stay behind their own password.
    EXPECT_EQ(CurlStatus(server.url() + "/somegroup/", open.url()), "401");
}
