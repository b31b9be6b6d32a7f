/*
 * Turns the address of a proxy script into one answer string for each target URL.
 * EvaluateAutoConfigScript fetches the text with libcurl and hands it to RunAutoConfigScript,
 * which forks through runForked. The child loads the helpers and the script into one Duktape heap
 * and writes a line per target into a pipe; the parent collects the lines until end of file or the
 * time limit. AutoConfigAnswer then parses each line in the parent, which itself runs no script
 * code. DetectAutoConfigUrl stands apart: it only derives an address from this computer's domain,
 * for the caller to pass on.
 */
#include "cloudsync/ProxyAutoConfig.h"

#include <curl/curl.h>
#include <duktape.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The helpers every script may call. The DNS ones come from C below.
const char kPrelude[] = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
    host = String(host); domain = String(domain);
    return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
    host = String(host); hostdom = String(hostdom);
    return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function isResolvable(host) { return dnsResolve(host) !== null; }
function __addr(ip) {
    var p = String(ip).split('.');
    if (p.length !== 4) return NaN;
    var r = 0;
    for (var i = 0; i < 4; i++) {
        if (!/^\d{1,3}$/.test(p[i])) return NaN;
        var n = parseInt(p[i], 10);
        if (n > 255) return NaN;
        r = r * 256 + n;
    }
    return r;
}
function isInNet(host, pattern, mask) {
    var a = /^\d+\.\d+\.\d+\.\d+$/.test(host) ? host : dnsResolve(host);
    if (a === null) return false;
    var h = __addr(a), p = __addr(pattern), m = __addr(mask);
    if (isNaN(h) || isNaN(p) || isNaN(m)) return false;
    return ((h & m) >>> 0) === ((p & m) >>> 0);
}
function shExpMatch(str, exp) {
    var re = String(exp).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
    return new RegExp('^' + re + '$').test(String(str));
}
function __gmt(args) { return args.length > 0 && args[args.length - 1] === 'GMT'; }
function weekdayRange() {
    var days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
    var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0);
    var d = new Date(), today = gmt ? d.getUTCDay() : d.getDay();
    var a = days.indexOf(arguments[0]), b = n > 1 ? days.indexOf(arguments[1]) : a;
    if (a < 0 || b < 0) return false;
    return a <= b ? (today >= a && today <= b) : (today >= a || today <= b);
}
function timeRange() {
    var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0), v = [];
    for (var i = 0; i < n; i++) v.push(Number(arguments[i]));
    var d = new Date();
    var now = (gmt ? d.getUTCHours() : d.getHours()) * 3600 + (gmt ? d.getUTCMinutes() : d.getMinutes()) * 60
            + (gmt ? d.getUTCSeconds() : d.getSeconds());
    var from, to;
    if (n === 1) { from = v[0] * 3600; to = from + 3599; }
    else if (n === 2) { from = v[0] * 3600; to = v[1] * 3600 - 1; }
    else if (n === 4) { from = v[0] * 3600 + v[1] * 60; to = v[2] * 3600 + v[3] * 60 - 1; }
    else if (n === 6) { from = v[0] * 3600 + v[1] * 60 + v[2]; to = v[3] * 3600 + v[4] * 60 + v[5]; }
    else return false;
    return from <= to ? (now >= from && now <= to) : (now >= from || now <= to);
}
function dateRange() {
    var months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
    var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0);
    if (n < 1 || n > 6 || (n > 1 && n % 2)) return false;
    var d = new Date();
    var today = {d: gmt ? d.getUTCDate() : d.getDate(), m: gmt ? d.getUTCMonth() : d.getMonth(),
                 y: gmt ? d.getUTCFullYear() : d.getFullYear()};
    function parse(list) {
        var r = {};
        for (var i = 0; i < list.length; i++) {
            var x = list[i];
            if (typeof x === 'string') r.m = months.indexOf(x);
            else if (x > 31) r.y = x;
            else r.d = x;
        }
        return r;
    }
    function key(t, f) { return (f.y !== undefined ? t.y : 0) * 10000 + (f.m !== undefined ? t.m : 0) * 100 + (f.d !== undefined ? t.d : 0); }
    var args = Array.prototype.slice.call(arguments, 0, n);
    var a = parse(n === 1 ? args : args.slice(0, n / 2)), b = n === 1 ? a : parse(args.slice(n / 2));
    if (a.m === -1 || b.m === -1) return false;
    var lo = key(a, a), hi = key(b, a), t = key(today, a);
    return lo <= hi ? (t >= lo && t <= hi) : (t >= lo || t <= hi);
}
function alert() {}
)JS";

std::string trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    // The check above proved that a visible character exists, so the search from the end cannot
    // fail.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The first IPv4 address of host, empty when it does not resolve.
std::string resolveIPv4(const char* host)
{
    // This may block as long as the resolver does. It is reached only from jsDnsResolve in the
    // child, where the parent's time limit ends it.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    // The cast holds because the hints ask for AF_INET alone.
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

duk_ret_t jsDnsResolve(duk_context* ctx)
{
    // Converts any argument to text without throwing, even undefined. The null pushed for a failed
    // lookup is what isResolvable and isInNet test for.
    const std::string a = resolveIPv4(duk_safe_to_string(ctx, 0));
    if (a.empty())
        duk_push_null(ctx);
    else
        duk_push_string(ctx, a.c_str());
    return 1;
}

duk_ret_t jsMyIpAddress(duk_context* ctx)
{
    // Stays the answer when the interfaces cannot be listed or none has an IPv4 address outside
    // 127.x; otherwise the first such address in the system's order wins.
    std::string address = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            // An interface without an address has a null ifa_addr.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
            if (std::strncmp(text, "127.", 4) != 0) {
                address = text;
                break;
            }
        }
        freeifaddrs(list);
    }
    duk_push_string(ctx, address.c_str());
    return 1;
}

// A script may not take more than this much memory.
constexpr size_t kHeapLimit = 64u << 20;

// Bytes handed out to one Duktape heap, counted as requested and without the header that
// budgetAlloc puts before each block.
struct HeapBudget {
    size_t used = 0;
};

void* budgetAlloc(void* udata, duk_size_t size)
{
    auto* b = static_cast<HeapBudget*>(udata);
    // A null result makes Duktape collect garbage and try again, then raise an error in the
    // script, so reaching the limit ends as a failed evaluation.
    if (size == 0 || b->used + size > kHeapLimit)
        return nullptr;
    // Freeing passes no size, so the block stores its own in front. Two size_t are used rather
    // than one to keep the returned pointer aligned to 16 bytes on 64-bit systems: a request for
    // 100 bytes takes 116 there and counts as 100.
    auto* p = static_cast<size_t*>(std::malloc(size + sizeof(size_t) * 2));
    if (!p)
        return nullptr;
    *p = size;
    b->used += size;
    return p + 2;
}

void budgetFree(void* udata, void* ptr)
{
    if (!ptr)
        return;
    auto* p = static_cast<size_t*>(ptr) - 2;
    static_cast<HeapBudget*>(udata)->used -= *p;
    std::free(p);
}

void* budgetRealloc(void* udata, void* ptr, duk_size_t size)
{
    if (!ptr)
        return budgetAlloc(udata, size);
    // Duktape uses a size of zero to free a block.
    if (size == 0) {
        budgetFree(udata, ptr);
        return nullptr;
    }
    auto* b = static_cast<HeapBudget*>(udata);
    auto* p = static_cast<size_t*>(ptr) - 2;
    const size_t old = *p;
    // Only growth is checked, so shrinking is possible even at the limit, and size - old cannot
    // wrap around.
    if (size > old && b->used + (size - old) > kHeapLimit)
        return nullptr;
    auto* q = static_cast<size_t*>(std::realloc(p, size + sizeof(size_t) * 2));
    // A failed realloc leaves the old block valid, so neither its header nor the budget may change
    // before this point.
    if (!q)
        return nullptr;
    // With 1000 bytes used, growing a block from 100 to 300 gives 1200.
    b->used = b->used - old + size;
    *q = size;
    return q + 2;
}

void fatalHandler(void*, const char*)
{
    // Duktape requires that this handler does not return. The nonzero code makes runForked report
    // failure, and _exit skips the exit handlers and the output buffers inherited from the parent.
    _exit(3);
}

std::string hostOf(const std::string& url)
{
    std::string rest = url;
    const size_t scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest = rest.substr(scheme + 3);
    // The path is cut off before the search for '@', which may also occur in a path or query.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const size_t at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);
    // An IPv6 host contains colons itself, so it is taken from its brackets before the port is cut
    // at a colon: "user@[::1]:80/x" becomes "[::1]:80" and then "::1".
    if (!rest.empty() && rest[0] == '[')
        return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may accept only part of the text, so the loop goes on from what has been written.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// In the forked copy: one line per target as soon as it is known, "+" and
// the script's answer or "-" for a failure, which ends the run.
void evaluateInChild(const std::string& script, const std::vector<std::string>& targets, int fd)
{
    // Every path from here ends in _exit, so the child never returns into the code it was forked
    // from. Code 1 means that the failure was reported as "-", 2 that the pipe could not be
    // written; the parent takes anything but 0 as failure.
    HeapBudget budget;
    duk_context* ctx = duk_create_heap(budgetAlloc, budgetRealloc, budgetFree, &budget, fatalHandler);
    if (!ctx)
        _exit(writeAll(fd, "-\n") ? 1 : 2);
    // The last argument is the parameter count: Duktape pads or cuts the arguments to it, so index
    // 0 exists in jsDnsResolve even when the script passes nothing.
    duk_push_c_function(ctx, jsDnsResolve, 1);
    duk_put_global_string(ctx, "dnsResolve");
    duk_push_c_function(ctx, jsMyIpAddress, 0);
    duk_put_global_string(ctx, "myIpAddress");
    // Each evaluation leaves one value on the stack, so the helpers' result is popped before the
    // script runs. The script comes second, and a function it defines under a helper's name
    // replaces the helper.
    if (duk_peval_string(ctx, kPrelude) != 0 || (duk_pop(ctx), duk_peval_lstring(ctx, script.data(), script.size()) != 0))
        _exit(writeAll(fd, "-\n") ? 1 : 2);
    duk_pop(ctx);
    // All targets share one heap, so global variables set by the script during one call are still
    // there in the next.
    for (const std::string& target : targets) {
        // If the script defines no such function, this pushes undefined and the protected call
        // below fails like any other script error.
        duk_get_global_string(ctx, "FindProxyForURL");
        duk_push_string(ctx, target.c_str());
        duk_push_string(ctx, hostOf(target).c_str());
        if (duk_pcall(ctx, 2) != 0 || !duk_is_string(ctx, -1))
            _exit(writeAll(fd, "-\n") ? 1 : 2);
        std::string answer = duk_get_string(ctx, -1);
        // A line break inside an answer would split the report. AutoConfigAnswer treats a space
        // the same way, so "PROXY a:1;\nDIRECT" keeps its meaning.
        std::replace(answer.begin(), answer.end(), '\n', ' ');
        duk_pop(ctx);
        if (!writeAll(fd, "+" + answer + "\n"))
            _exit(2);
    }
    duk_destroy_heap(ctx);
    _exit(0);
}

// The child's report, or false when it did not finish in time.
bool runForked(const std::string& script, const std::vector<std::string>& targets, int timeLimitMs, std::string& report)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        evaluateInChild(script, targets, fds[1]);
        // Keeps the child out of the parent's code below, should evaluateInChild ever return.
        _exit(2);
    }
    // As long as the parent held its own write end open, read would never report end of file.
    close(fds[1]);
    // The steady clock is not moved by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    bool finished = false;
    char buffer[4096];
    for (;;) {
        // Worked out anew in each round, so a script that answers slowly gains no time: with a
        // limit of 5000 ms, an answer after 1200 ms leaves 3800 for the next wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p {fds[0], POLLIN, 0};
        const int r = poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file means that the child has closed its end, which it does by exiting; a
            // read error does not count as finished.
            finished = n == 0;
            break;
        }
        // Past 1 MiB the data is still read but dropped, so the child does not block on a full
        // pipe. The last append may pass the mark by less than one buffer.
        if (report.size() < (1u << 20))
            report.append(buffer, size_t(n));
    }
    close(fds[0]);
    // The kill has to precede waitpid, which would otherwise wait for a script that never ends.
    // Lines already received stay in report for the caller.
    if (!finished)
        kill(pid, SIGKILL);
    int status = 0;
    // Collects the child in every case, so that no zombie process remains.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t onScriptData(char* data, size_t size, size_t count, void* user)
{
    auto* script = static_cast<std::string*>(user);
    // Returning less than was offered makes curl stop with a write error, and the fetch then
    // fails. A script of exactly 1 MiB still passes.
    if (script->size() + size * count > (1u << 20))
        return 0; // no script is that large
    script->append(data, size * count);
    return size * count;
}

// Accepts an address of any family, unlike resolveIPv4. It runs in the calling process, so the
// resolver alone decides how long it takes.
bool resolves(const std::string& host)
{
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found;
    if (found)
        freeaddrinfo(found);
    return ok;
}

// This computer's DNS domain: the part of its full name after the first
// label, else the resolver's "domain" or first "search" entry.
std::string hostDomain()
{
    // The zeroed buffer and the length one short of its size leave a terminator even when the name
    // is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0) {
        addrinfo hints {};
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        std::string full = name;
        if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found) {
            if (found->ai_canonname)
                full = found->ai_canonname;
            freeaddrinfo(found);
        }
        const size_t dot = full.find('.');
        // "pc1.office.example" gives "office.example". A name without a dot, or with nothing after
        // its first one, falls through to the resolver's file.
        if (dot != std::string::npos && dot + 1 < full.size())
            return full.substr(dot + 1);
    }
    std::ifstream resolv("/etc/resolv.conf");
    for (std::string line; std::getline(resolv, line);) {
        std::istringstream words(line);
        std::string key, value;
        words >> key >> value;
        // The first matching line in the file decides, whichever of the two keywords it has.
        if ((key == "domain" || key == "search") && !value.empty())
            return value;
    }
    return {};
}

} // namespace

std::vector<std::string> WpadCandidates(const std::string& domain)
{
    std::vector<std::string> names;
    std::string rest = trim(domain);
    // With the root's dot left on, "com." would pass the test for a dot below and yield a name
    // directly under a top-level domain.
    while (!rest.empty() && rest.back() == '.')
        rest.pop_back();
    // Never "wpad.com": a top-level domain is nobody's own.
    while (rest.find('.') != std::string::npos) {
        names.push_back("wpad." + rest);
        rest = rest.substr(rest.find('.') + 1);
    }
    return names;
}

std::string DetectAutoConfigUrl(bool dhcp)
{
    if (dhcp)
        return {};
    // The nearest name that resolves wins. Whether it serves a script only shows when the address
    // is fetched.
    for (const std::string& name : WpadCandidates(hostDomain()))
        if (resolves(name))
            return "http://" + name + "/wpad.dat";
    return {};
}

bool FetchAutoConfigScript(const std::string& url, std::string& script)
{
    // onScriptData appends, so old content has to go first. After a failed transfer the string may
    // hold part of a script.
    script.clear();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Leaves out file, which is allowed only as the address given, so a web server cannot redirect
    // to a local file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // An empty string also overrides the proxy variables of the environment, which curl would
    // otherwise follow.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Bounds the whole transfer, including the connection time limited above.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onScriptData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &script);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A file has no status.
    return rc == CURLE_OK && (status == 200 || (status == 0 && url.rfind("file:", 0) == 0));
}

bool AutoConfigAnswer(const std::string& pac, std::string& answer)
{
    // For example "PROXY a:1; SOCKS b:2; PROXY c:3; DIRECT" collects "a:1;c:3", and the DIRECT at
    // the end leaves no trace in the answer.
    std::string proxies;
    bool any = false, direct = false;
    std::istringstream items(pac);
    for (std::string item; std::getline(items, item, ';');) {
        item = trim(item);
        if (item.empty())
            continue;
        std::istringstream words(item);
        std::string keyword, where, extra;
        words >> keyword >> where >> extra;
        keyword = upper(keyword);
        // An item has at most a keyword and one address; a third word rejects the whole answer,
        // not just the item.
        if (!extra.empty())
            return false;
        if (keyword == "DIRECT" && where.empty()) {
            any = true;
            // What comes after DIRECT is never tried.
            if (proxies.empty())
                direct = true;
            // Items after this one are not even checked for their form.
            break;
        }
        if ((keyword == "PROXY" || keyword == "HTTP" || keyword == "HTTPS") && !where.empty()) {
            proxies += (proxies.empty() ? "" : ";") + where;
            any = true;
        } else if ((keyword == "SOCKS" || keyword == "SOCKS4" || keyword == "SOCKS5") && !where.empty()) {
            any = true; // not a proxy of ours: the next item is tried
        } else {
            return false;
        }
    }
    // Rejects an empty answer and one naming only SOCKS servers; "SOCKS b:2; DIRECT" passes as a
    // direct connection.
    if (!any || (!direct && proxies.empty()))
        return false;
    answer = direct ? "WINHTTP_ACCESS_TYPE_NO_PROXY;" : "WINHTTP_ACCESS_TYPE_NAMED_PROXY;" + proxies;
    return true;
}

bool RunAutoConfigScript(const std::string& script, const std::vector<std::string>& targets,
                         std::vector<std::string>& answers, int timeLimitMs)
{
    std::string report;
    // The report is used even when the run failed, so the answers given before a time limit are
    // kept.
    const bool finished = runForked(script, targets, timeLimitMs, report);
    std::istringstream lines(report);
    size_t done = 0;
    // A last line without its line break sets eof and is dropped, since the child may have been
    // killed while writing it. done grows only after an answer was accepted, so it counts the good
    // ones.
    for (std::string line; done < targets.size() && std::getline(lines, line) && !lines.eof(); ++done) {
        std::string answer;
        if (line.empty() || line[0] != '+' || !AutoConfigAnswer(line.substr(1), answer))
            break;
        answers.push_back(answer);
    }
    // Both conditions are needed: a child that fails after its last answer still adds "ERROR;"
    // behind the complete list. With three targets and a script that hangs on the second, the
    // caller gets one answer and "ERROR;".
    if (finished && done == targets.size())
        return true;
    answers.push_back("ERROR;");
    return false;
}

bool EvaluateAutoConfigScript(const std::string& address, const std::vector<std::string>& targets,
                              std::vector<std::string>& answers, int timeLimitMs)
{
    std::string script;
    // A failed fetch adds a single "ERROR;", however many targets there are. timeLimitMs covers
    // only the run of the script, as the fetch has limits of its own.
    if (!FetchAutoConfigScript(address, script)) {
        answers.push_back("ERROR;");
        return false;
    }
    return RunAutoConfigScript(script, targets, answers, timeLimitMs);
}
