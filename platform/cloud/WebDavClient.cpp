/*
 * Sends single WebDAV requests over one reused libcurl handle and returns each answer as a
 * DavResponse. The public request methods only choose method, body and conditional headers;
 * Perform checks the address, sets up the handle and blocks until the transfer ends. During that
 * time curl calls the callbacks, which share a Transfer on Perform's stack: onHeader records
 * status, ETag and framing, onBody then uses that status to route the data, and onProgress watches
 * the cancel flag. Credentials have to be set beforehand, and over plain HTTP they are limited to
 * loopback, by URL and again by socket address.
 */
#include "platform/cloud/WebDavClient.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <strings.h>
#include <mutex>
#include <vector>

namespace {

// Holds pointers only, so the response, upload text, sink and cancel flag must outlive the
// transfer. They do, because Perform waits for curl before it returns.
struct Transfer {
    DavResponse* response;
    const std::string* upload = nullptr;
    size_t uploaded = 0;
    const std::function<bool(const char*, size_t)>* sink = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning fewer bytes than were offered makes curl abort, which is how a sink that answers false
// ends the download. The status tested here is the one onHeader has already read from the status
// line.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Only a 2xx body goes to the sink; an error page is kept as text.
    if (t->sink && t->response->status / 100 == 2)
        return (*t->sink)(data, n) ? n : 0;
    // The size is tested before appending, so the body can pass 16 MiB by at most one chunk. Later
    // chunks are reported as taken but dropped, and the transfer runs on.
    if (t->response->body.size() < 16 * 1024 * 1024)
        t->response->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    // One request can bring several header blocks, for instance an interim 1xx answer before the
    // final one. Each status line starts afresh, so an ETag or length from an earlier block is not
    // kept. For "HTTP/1.1 200 OK" the number after the first space gives 200, and framed is false
    // until a length or chunked coding appears; HTTP/2 starts out framed.
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t sp = line.find(' ');
        t->response->status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
        t->response->etag.clear();
        t->response->framed = line.rfind("HTTP/1.", 0) != 0;
    } else if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
        t->response->framed = true;
    } else if (strncasecmp(line.c_str(), "Transfer-Encoding:", 18) == 0) {
        t->response->framed = t->response->framed || strcasestr(line.c_str() + 18, "chunked") != nullptr;
    } else if (line.size() > 5 && strncasecmp(line.c_str(), "ETag:", 5) == 0) {
        std::string v = line.substr(5);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.erase(v.begin());
        while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
            v.pop_back();
        t->response->etag = WebDavClient::CleanHeaderValue(v);
    }
    return n;
}

// Copies the next piece of the upload and returns 0 once nothing is left, which tells curl the
// body is complete. With 100000 bytes and room for 65536, the calls return 65536, 34464 and then
// 0.
size_t onUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t room = size * count;
    const size_t left = t->upload->size() - t->uploaded;
    const size_t n = left < room ? left : room;
    memcpy(buffer, t->upload->data() + t->uploaded, n);
    t->uploaded += n;
    return n;
}

// A nonzero result makes curl abort the transfer. curl also calls this while no data moves, so a
// stalled request can be cancelled too.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

std::atomic<long> g_requests {0};

// curl's global set-up must run before any handle is made, and older libcurl versions do not allow
// it from several threads at once. The once_flag covers clients built in parallel.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

WebDavClient::WebDavClient(DavSettings settings)
    : m_settings(std::move(settings))
{
    globalInit();
    m_curl = curl_easy_init();
}

WebDavClient::~WebDavClient()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

long WebDavClient::RequestCount()
{
    return g_requests.load();
}

void WebDavClient::SetCredentials(const std::string& user, const std::string& password)
{
    m_user = user;
    m_password = password;
}

// Works on UTF-8 bytes, not characters: "a b" becomes "a%20b" and 間 becomes "%E9%96%93". A slash
// turns into "%2F", so a name cannot add a path level. The loop variable is unsigned because
// isalnum must not be given a negative value.
std::string WebDavClient::Segment(const std::string& name)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string WebDavClient::CleanHeaderValue(const std::string& value)
{
    // A server's ETag goes back out in If-Match: a CR or LF in it would
    // start a header of the server's choosing.
    std::string out;
    for (unsigned char c : value)
        if (c >= 0x20 && c != 0x7F)
            out += char(c);
    return out;
}

namespace {

// A part that is absent and one that cannot be read both come back empty. The text belongs to
// curl, so it is copied before curl_free.
std::string UrlPart(CURLU* u, CURLUPart part)
{
    char* text = nullptr;
    std::string out;
    if (curl_url_get(u, part, &text, 0) == CURLUE_OK && text)
        out = text;
    curl_free(text);
    return out;
}

// The host of a URL as curl itself reads it; empty when the URL carries a
// user, a password, options, a query or a fragment, which a server address
// never needs and which only serve to make it read otherwise.
std::string PlainUrlHost(const std::string& url)
{
    CURLU* u = curl_url();
    std::string host;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        bool extras = false;
        for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY,
                               CURLUPART_FRAGMENT})
            extras = extras || !UrlPart(u, part).empty();
        if (!extras)
            host = UrlPart(u, CURLUPART_HOST);
    }
    curl_url_cleanup(u);
    return host;
}

bool IsLoopbackAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

// Credentials over plain HTTP: the socket is opened only to an address of
// this computer, whatever the name resolved to.
curl_socket_t openLoopbackSocket(void*, curlsocktype purpose, curl_sockaddr* address)
{
    // CURL_SOCKET_BAD makes the connection attempt fail before a byte is sent. With a proxy set,
    // the address tested is the proxy's, so that has to be on this computer as well.
    if (purpose != CURLSOCKTYPE_IPCXN || !IsLoopbackAddress(&address->addr))
        return CURL_SOCKET_BAD;
    return socket(address->family, address->socktype, address->protocol);
}

} // namespace

bool WebDavClient::HasUrlExtras(const std::string& url)
{
    return PlainUrlHost(url).empty();
}

bool WebDavClient::IsLoopbackUrl(const std::string& url)
{
    const std::string host = PlainUrlHost(url);
    if (host.empty())
        return false;
    if (strcasecmp(host.c_str(), "localhost") == 0 || host == "[::1]")
        return true;
    in_addr v4 {};
    // inet_pton takes nothing but a complete dotted address, so a host name that merely begins
    // with "127.0.0.1." is not mistaken for loopback.
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

DavResponse WebDavClient::Options(const std::string& path, bool withCredentials)
{
    return Perform("OPTIONS", path, nullptr, {}, nullptr, withCredentials);
}

DavResponse WebDavClient::Propfind(const std::string& path, int depth)
{
    static const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:resourcetype/><D:getetag/><D:getcontentlength/></D:prop>"
        "</D:propfind>";
    return Perform("PROPFIND", path, &body,
                   {"Depth: " + std::to_string(depth), "Content-Type: application/xml; charset=utf-8"}, nullptr);
}

DavResponse WebDavClient::Get(const std::string& path)
{
    return Perform("GET", path, nullptr, {}, nullptr);
}

DavResponse WebDavClient::GetTo(const std::string& path, const std::function<bool(const char*, size_t)>& sink)
{
    return Perform("GET", path, nullptr, {}, &sink);
}

// Create-only wins over ifMatch when both are given. With neither, no condition is sent and the
// server may overwrite whatever is there; a condition that fails is answered with 412.
DavResponse WebDavClient::Put(const std::string& path, const std::string& data, const std::string& ifMatch,
                              bool ifNoneMatch)
{
    std::vector<std::string> headers {"Content-Type: application/octet-stream"};
    if (ifNoneMatch)
        headers.push_back("If-None-Match: *");
    else if (!ifMatch.empty())
        headers.push_back("If-Match: " + ifMatch);
    return Perform("PUT", path, &data, headers, nullptr);
}

DavResponse WebDavClient::Delete(const std::string& path, const std::string& ifMatch)
{
    std::vector<std::string> headers;
    if (!ifMatch.empty())
        headers.push_back("If-Match: " + ifMatch);
    return Perform("DELETE", path, nullptr, headers, nullptr);
}

DavResponse WebDavClient::Mkcol(const std::string& path)
{
    return Perform("MKCOL", path, nullptr, {}, nullptr);
}

// Refused requests return before curl is touched: status and curlCode stay 0 and the request
// counter does not move. Otherwise the result is judged by status, where 0 means that no complete
// answer arrived.
DavResponse WebDavClient::Perform(const std::string& method, const std::string& path, const std::string* upload,
                                  const std::vector<std::string>& headers,
                                  const std::function<bool(const char*, size_t)>* sink, bool withCredentials)
{
    DavResponse response;
    CURL* curl = static_cast<CURL*>(m_curl);
    const std::string url = m_settings.baseUrl + path;
    const bool plainHttp = url.rfind("http://", 0) == 0;
    const bool loopbackOnly = withCredentials && plainHttp;
    if (HasUrlExtras(m_settings.baseUrl) || (loopbackOnly && !IsLoopbackUrl(url))) {
        response.refused = true;
        return response;
    }
    if (!curl || (url.rfind("https://", 0) != 0 && !plainHttp)) {
        response.refused = true;
        return response;
    }
    // Reset drops the options of the previous request, such as its upload callbacks and
    // credentials, but keeps open connections for reuse. Every option therefore has to be set
    // again below.
    curl_easy_reset(curl);
    Transfer t {&response, upload, 0, sink, m_cancel};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned as its 3xx status, so neither the request nor the credentials follow
    // it to another address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which is not safe in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_settings.caFile.c_str());
    if (loopbackOnly)
        curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, openLoopbackSocket);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_settings.timeoutSeconds);
    if (!m_settings.proxy.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, m_settings.proxy.c_str());
        if (!m_settings.proxyUser.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, m_settings.proxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, m_settings.proxyPassword.c_str());
        }
    } else {
        // An empty string, unlike an unset option, also stops curl from taking a proxy from
        // environment variables.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    if (withCredentials && !m_user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
    }
    curl_slist* list = nullptr;
    for (const std::string& h : headers)
        list = curl_slist_append(list, h.c_str());
    // No "Expect: 100-continue" round trip for our small files.
    list = curl_slist_append(list, "Expect:");
    // curl keeps a pointer to this list without copying it, so it may be freed only after
    // curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload->size()));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, onUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &t);
        // UPLOAD turns the method into PUT; the custom one still wins.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    // curl does not call the progress callback while NOPROGRESS is on, and cancelling depends on
    // that callback.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    ++g_requests;
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(list);
    response.curlCode = int(rc);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A transfer cut short has no answer to go by, whatever its header said.
    response.status = rc == CURLE_OK ? status : 0;
    return response;
}
