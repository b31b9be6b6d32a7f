#pragma once

// The few WebDAV requests the sharing component makes, on libcurl: one
// client per worker thread, never shared. TLS is always verified (an
// office's own certificate through a CA file); credentials never travel over
// plain HTTP except to this computer.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

struct DavResponse {
    long status = 0;        // HTTP status; 0 when no answer came
    int curlCode = 0;       // libcurl's code of a failed transfer
    bool refused = false;   // not sent: credentials would go out in the clear
    std::string body;
    std::string etag;       // the ETag header, quotes kept
    // The answer said where its body ends (a length, chunks, or HTTP/2
    // frames): a body that ends with the connection may have been cut.
    bool framed = false;
};

struct DavSettings {
    std::string baseUrl;    // e.g. https://share.example.jp/dav  (no trailing '/')
    std::string caFile;     // optional CA bundle for an office's own certificate
    std::string proxy;      // host:port, empty for none
    std::string proxyUser;
    std::string proxyPassword;
    long timeoutSeconds = 120;
};

class WebDavClient {
public:
    explicit WebDavClient(DavSettings settings);
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    void SetCredentials(const std::string& user, const std::string& password);
    // Set from another thread: the running transfer ends at once.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // `path` is made of percent-encoded segments below the base URL.
    DavResponse Options(const std::string& path, bool withCredentials = false);
    DavResponse Propfind(const std::string& path, int depth);
    DavResponse Get(const std::string& path);
    // Streams the body to `sink`; false from it ends the transfer.
    DavResponse GetTo(const std::string& path, const std::function<bool(const char*, size_t)>& sink);
    // `ifMatch` an ETag, or "*" with `ifNoneMatch` to create only.
    DavResponse Put(const std::string& path, const std::string& data, const std::string& ifMatch, bool ifNoneMatch);
    DavResponse Delete(const std::string& path, const std::string& ifMatch);
    DavResponse Mkcol(const std::string& path);

    // Percent-encodes one path segment (every byte but unreserved ones).
    static std::string Segment(const std::string& name);
    // Whether the URL's host is this computer.
    static bool IsLoopbackUrl(const std::string& url);
    // Whether a server address carries a user, password, query or fragment
    // (or is no URL curl reads): such an address is refused.
    static bool HasUrlExtras(const std::string& url);
    // A header value from a server without its control characters.
    static std::string CleanHeaderValue(const std::string& value);

    const DavSettings& Settings() const { return m_settings; }
    // Requests sent by every client of the process so far (benchmarks).
    static long RequestCount();

private:
    DavResponse Perform(const std::string& method, const std::string& path, const std::string* upload,
                        const std::vector<std::string>& headers, const std::function<bool(const char*, size_t)>* sink,
                        bool withCredentials = true);

    DavSettings m_settings;
    std::string m_user;
    std::string m_password;
    const std::atomic<bool>* m_cancel = nullptr;
    void* m_curl = nullptr;
};
