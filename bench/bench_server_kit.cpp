// The office's server kit on loopback: what one write costs a group whose
// folder holds 0 and 3,000 entries (the quota check in Apache), and how long
// a wrong Basic header without a colon takes for an existing and a missing
// group id. Starts its own Apache from the kit in a folder under /tmp and
// stops it at the end.
#include "BenchCloud.h"
#include "BenchSupport.h"

#include "platform/cloud/WebDavClient.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdio>
#include <filesystem>

namespace {

// Milliseconds a request of a connection of its own takes, on average.
double headerMs(int port, const QByteArray& group, int rounds)
{
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.waitForConnected(5000);
        const auto t0 = std::chrono::steady_clock::now();
        socket.write("PROPFIND /" + group + "/ HTTP/1.1\r\nHost: localhost\r\nDepth: 0\r\nAuthorization: Basic "
                     + group.toBase64() + "\r\nContent-Length: 0\r\n\r\n");
        socket.flush();
        QByteArray got;
        while (!got.contains("\r\n") && socket.waitForReadyRead(30000))
            got += socket.readAll();
        total += Seconds(t0) * 1000;
    }
    return total / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchDavServer server;
    if (!server.Running())
        return 1;
    const std::string srv = server.dir + "/srv";
    WriteBenchFile(srv + "/quota.d/" + kBenchGroup, "100000000000\n");
    const std::string folder = srv + "/data/" + kBenchGroup;
    DavSettings settings;
    settings.baseUrl = server.url;
    WebDavClient client(settings);
    client.SetCredentials(kBenchGroup, kBenchPassword);
    client.Mkcol(std::string("/") + kBenchGroup + "/w/");
    const std::string body(1000, 'b');
    for (int entries : {0, 3000}) {
        for (int i = 0; i < entries; ++i)
            WriteBenchFile(folder + "/fill/" + std::to_string(i), i % 2 ? "" : "x");
        // Counted afresh by the first write.
        std::filesystem::remove_all(srv + "/run/ledger/" + kBenchGroup);
        auto t0 = std::chrono::steady_clock::now();
        const int first = client.Put(std::string("/") + kBenchGroup + "/w/first", body, "", false).status;
        const double firstMs = Seconds(t0) * 1000;
        constexpr int kWrites = 100;
        int good = 0;
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kWrites; ++i)
            good += client.Put(std::string("/") + kBenchGroup + "/w/f" + std::to_string(i % 10), body, "", false).status / 100 == 2;
        std::printf("%5d entries: first write %7.1f ms (%d), then %6.2f ms a write (%d of %d stored)\n", entries,
                    firstMs, first, Seconds(t0) * 1000 / kWrites, good, kWrites);
    }
    const int port = std::stoi(server.url.substr(server.url.rfind(':') + 1));
    const double existing = headerMs(port, kBenchGroup, 20);
    const double missing = headerMs(port, "nosuchgroup", 20);
    std::printf("Basic header without a colon: existing id %6.1f ms, missing id %6.1f ms (%+.1f %%)\n", existing, missing,
                100.0 * (missing - existing) / existing);
    return 0;
}
