// The proxy store's line as a damaged disk or another program may leave it,
// and the proxy texts the diagnosis reads from the desktop, the environment
// and an auto-configuration script's answer.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "cloudsync/ProxyAutoConfig.h"
#include "cloudsync/ProxySetting.h"
#include "cloudsync/ProxySystemSettings.h"

#include <cstdlib>
#include <string>

namespace fuzz {

namespace {

bool SameRecord(const CProxySetting& a, const CProxySetting& b)
{
    return a.m_nUseProxy == b.m_nUseProxy && a.m_strServer == b.m_strServer && a.m_strPort == b.m_strPort &&
           a.m_strUser == b.m_strUser && a.m_strPassword == b.m_strPassword && a.m_nSchemePort == b.m_nSchemePort;
}

} // namespace

int ProxyStore(const uint8_t* data, size_t size)
{
    static const SecretProtector protector =
        SecretProtector::ForMachine(CString((std::string(std::getenv("BRINKELT_ROOT")) + "/fuzz/proxykey").c_str()));
    const std::string text(reinterpret_cast<const char*>(data), size);

    CProxySetting stored;
    stored.Load(protector, CStringW(CString(WriteScratch("ProxySetting", data, size).c_str())));

    // Any record, once written, reads back as itself: a comma or a
    // backslash in a password survives.
    CProxySetting parsed;
    parsed.Parse(CStringW::FromUtf8(text));
    CProxySetting again;
    again.Parse(parsed.Format());
    if (!SameRecord(parsed, again))
        std::abort();
    // The scrambler pads with control characters and drops them again, so
    // those are the only bytes a text loses (no field a dialog takes holds one).
    std::string scrambled, plain, printable;
    for (char c : text.substr(0, text.find('\0')))
        if (static_cast<unsigned char>(c) > 31)
            printable += c;
    if (nqRegEx::Encode(text.c_str(), scrambled) == nqRegEx::kOk &&
        (nqRegEx::Decode(scrambled.c_str(), plain) != nqRegEx::kOk || plain != printable))
        std::abort();
    nqRegEx::Decode(text.c_str(), plain);
    // The same bytes as a record the program itself stored, sealed.
    if (!scrambled.empty()) {
        const std::string sealed = protector.Seal(scrambled) + "\r\n";
        CProxySetting fromSealed;
        fromSealed.Load(protector, CStringW(CString(WriteScratch("ProxySettingSealed",
                                                                  reinterpret_cast<const uint8_t*>(sealed.data()),
                                                                  sealed.size()).c_str())));
        if (!fromSealed.m_strServer.IsEmpty())
            Reached();
    }

    std::string answer;
    AutoConfigAnswer(text, answer);
    CIEProxySettings listed;
    SetProxyList(listed, text);
    ReadEnvironmentProxySettings([&](const char*) { return text.c_str(); });
    SplitProxyText(text, ',');
    return 0;
}

} // namespace fuzz
