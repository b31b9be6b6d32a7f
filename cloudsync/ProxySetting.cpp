// The proxy settings' store and its scrambler.
#include "cloudsync/ProxySetting.h"

#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncLog.h"
#include "platform/system/FileSystem.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace {

// The scrambler's fixed values. Changing any of them makes every store
// written before unreadable.
constexpr std::array<uint8_t, 5> kKey = {0x5A, 0xC3, 0x17, 0x9E, 0x61};
constexpr uint32_t kSeed1 = 0x2F6B1D03u;
constexpr uint32_t kSeed2 = 0x71C48A5Du;
constexpr uint8_t kStartByte = 0xA7;
constexpr char kAlphabet[] = "AHCDJOaUhEeSw-k53qugxBIGRtsV1n69bjWpTi0oFY7NfXmMPQz4cvy2dZ_8rLlK";
static_assert(sizeof kAlphabet == 65);
constexpr uint32_t kSeedOffset = 9131;
constexpr size_t kShortText = 20;

// Our own generator, so that the permutations are the same on every build
// and every library: a 32-bit linear congruential one, 15 bits a draw.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 16) & 0x7FFF;
    }
    // 0..n-1 for n up to 2^30.
    uint32_t Below(uint32_t n)
    {
        const uint32_t wide = (Next() << 15) | Next();
        return wide % n;
    }

private:
    uint32_t m_state;
};

bool bit(const std::vector<uint8_t>& v, size_t i)
{
    return (v[i / 8] >> (7 - i % 8)) & 1;
}

void setBit(std::vector<uint8_t>& v, size_t i, bool on)
{
    const uint8_t mask = uint8_t(0x80 >> (i % 8));
    v[i / 8] = on ? uint8_t(v[i / 8] | mask) : uint8_t(v[i / 8] & ~mask);
}

void swapBits(std::vector<uint8_t>& v, size_t a, size_t b)
{
    const bool x = bit(v, a), y = bit(v, b);
    setBit(v, a, y);
    setBit(v, b, x);
}

void permute(std::vector<uint8_t>& v, uint32_t seed)
{
    const size_t bits = v.size() * 8;
    Generator g(seed);
    for (size_t i = 0; i < bits; ++i)
        swapBits(v, i, g.Below(uint32_t(bits)));
}

void unpermute(std::vector<uint8_t>& v, uint32_t seed)
{
    const size_t bits = v.size() * 8;
    Generator g(seed);
    std::vector<uint32_t> draws(bits);
    for (size_t i = 0; i < bits; ++i)
        draws[i] = g.Below(uint32_t(bits));
    for (size_t i = bits; i-- > 0;)
        swapBits(v, i, draws[i]);
}

uint8_t rotl(uint8_t b)
{
    return uint8_t((b << 1) | (b >> 7));
}

// The filler and top bits only need to differ from one save to the next.
// The time seeds them as the store always did; a draw of the system's
// source is mixed in so that two saves in one second differ too.
uint32_t timeSeed()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    const uint32_t sum = uint32_t(utc.tm_year + 1900 + utc.tm_mon + 1 + utc.tm_mday + utc.tm_hour + utc.tm_min + utc.tm_sec);
    std::random_device device;
    return (sum + kSeedOffset) ^ device();
}

int alphabetIndex(char c)
{
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    return p ? int(p - kAlphabet) : -1;
}

CStringW escapeField(const CStringW& field)
{
    std::u16string out;
    for (char16_t c : field.str()) {
        if (c == u',' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return CStringW(out);
}

// Splits at the commas that are not escaped and undoes the escapes.
std::vector<CStringW> splitLine(const CStringW& line)
{
    std::vector<CStringW> pieces(1);
    std::u16string current;
    const std::u16string& s = line.str();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            current += s[++i];
        } else if (s[i] == u',') {
            pieces.back() = CStringW(current);
            current.clear();
            pieces.emplace_back();
        } else {
            current += s[i];
        }
    }
    pieces.back() = CStringW(current);
    return pieces;
}

bool parseInt(const CStringW& text, int& value)
{
    const std::string s = text.ToUtf8();
    if (s.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str())
        return false;
    value = int(v);
    return true;
}

} // namespace

int nqRegEx::Encode(const char* plain, std::string& out)
{
    out.clear();
    if (!plain)
        return kNoText;
    const size_t length = std::strlen(plain);
    if (length == 0)
        return kEmptyText;

    Generator noise(timeSeed());
    const size_t filler = (length < kShortText ? kShortText - length : 0) + 1 + noise.Below(5);
    std::vector<uint8_t> padded;
    padded.reserve(filler + length);
    for (size_t i = 0; i < filler; ++i)
        padded.push_back(uint8_t(1 + noise.Below(30)));
    padded.insert(padded.end(), plain, plain + length);

    const size_t n = (padded.size() * 8 + 6) / 7;
    if ((n * 8 + 5) / 6 >= size_t(kOutChars))
        return kTooLong;

    permute(padded, kSeed1);

    std::vector<uint8_t> packed(n);
    const size_t dataBits = padded.size() * 8;
    for (size_t j = 0; j < n; ++j) {
        uint8_t b = noise.Below(2) ? 0x80 : 0;
        for (int k = 0; k < 7; ++k) {
            const size_t i = j * 7 + size_t(k);
            if (i < dataBits && bit(padded, i))
                b |= uint8_t(0x40 >> k);
        }
        packed[j] = b;
    }

    uint8_t running = kStartByte;
    for (size_t j = 0; j < n; ++j) {
        const uint8_t c = uint8_t(packed[j] ^ kKey[j % kKey.size()] ^ running);
        packed[j] = c;
        running = rotl(c);
    }

    permute(packed, kSeed2);

    const size_t groups = (n * 8 + 5) / 6;
    out.reserve(groups);
    for (size_t g = 0; g < groups; ++g) {
        int v = 0;
        for (int k = 0; k < 6; ++k) {
            const size_t i = g * 6 + size_t(k);
            v = (v << 1) | ((i < n * 8 && bit(packed, i)) ? 1 : 0);
        }
        out += kAlphabet[v];
    }
    return kOk;
}

int nqRegEx::Decode(const char* scrambled, std::string& out)
{
    out.clear();
    if (!scrambled)
        return kNoText;
    const size_t chars = std::strlen(scrambled);
    if (chars == 0)
        return kEmptyText;
    if (chars >= size_t(kOutChars))
        return kTooLong;

    const size_t n = chars * 6 / 8;
    std::vector<uint8_t> packed(n);
    for (size_t g = 0; g < chars; ++g) {
        const int v = alphabetIndex(scrambled[g]);
        if (v < 0)
            return kNoText;
        for (int k = 0; k < 6; ++k) {
            const size_t i = g * 6 + size_t(k);
            if (i < n * 8)
                setBit(packed, i, (v >> (5 - k)) & 1);
        }
    }

    unpermute(packed, kSeed2);

    uint8_t running = kStartByte;
    for (size_t j = 0; j < n; ++j) {
        const uint8_t c = packed[j];
        packed[j] = uint8_t(c ^ running ^ kKey[j % kKey.size()]);
        running = rotl(c);
    }

    std::vector<uint8_t> padded(n * 7 / 8);
    for (size_t i = 0; i < padded.size() * 8; ++i)
        setBit(padded, i, (packed[i / 7] >> (6 - i % 7)) & 1);

    unpermute(padded, kSeed1);

    for (uint8_t b : padded)
        if (b == 0 || b > 31)
            out += char(b);
    // A NUL would end the text early: a line that holds one is no store.
    if (out.find('\0') != std::string::npos) {
        out.clear();
        return kNoText;
    }
    return kOk;
}

CStringW CProxySetting::Format() const
{
    CString head, tail;
    head.Format("%d", m_nUseProxy);
    tail.Format("%d", m_nSchemePort);
    const CStringW comma(u",");
    return CStringW(head) + comma + escapeField(m_strServer) + comma + escapeField(m_strPort) + comma
           + escapeField(m_strUser) + comma + escapeField(m_strPassword) + comma + CStringW(tail);
}

void CProxySetting::Parse(const CStringW& line)
{
    const std::vector<CStringW> pieces = splitLine(line);
    auto piece = [&](size_t i) -> const CStringW* { return i < pieces.size() ? &pieces[i] : nullptr; };
    if (const CStringW* p = piece(0))
        parseInt(*p, m_nUseProxy);
    CStringW* fields[] = {&m_strServer, &m_strPort, &m_strUser, &m_strPassword};
    for (size_t i = 0; i < 4; ++i)
        if (const CStringW* p = piece(i + 1))
            *fields[i] = *p;
    if (const CStringW* p = piece(5))
        parseInt(*p, m_nSchemePort);
}

CStringW CProxySetting::StorePath()
{
    return GetUserFolder() + CStringW(u"/Brinkelt/ProxySetting");
}

SecretProtector CProxySetting::Protector()
{
    return GetUserSeal();
}

void CProxySetting::Load()
{
    Load(Protector(), StorePath());
}

void CProxySetting::Load(const SecretProtector& protector, const CStringW& path)
{
    std::string bytes;
    if (!ReadWholeFile(path.ToCString(), bytes))
        return;
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > 2047)
        line.resize(2047);
    std::string scrambled;
    if (!protector.Unseal(line, scrambled))
        scrambled = line; // an older line, scrambled only
    std::string plain;
    if (nqRegEx::Decode(scrambled.c_str(), plain) != nqRegEx::kOk)
        return;
    // A line that decodes to something else than a record leaves the
    // record alone: a record always has its six pieces, numbers at both ends.
    const CStringW text{CString(plain.c_str())};
    const std::vector<CStringW> pieces = splitLine(text);
    int number = 0;
    if (pieces.size() != 6 || !parseInt(pieces[0], number) || !parseInt(pieces[5], number))
        return;
    Parse(text);
}

bool CProxySetting::Save() const
{
    return Save(Protector(), StorePath());
}

bool CProxySetting::Save(const SecretProtector& protector, const CStringW& path) const
{
    const int slash = path.ReverseFind(u'/');
    if (slash > 0 && !CreateFolderTree(path.Left(slash).ToCString()))
        return false;
    std::string scrambled;
    if (nqRegEx::Encode(Format().ToCString(), scrambled) != nqRegEx::kOk)
        return false;
    const std::string sealed = protector.Seal(scrambled);
    // Without a key the settings are not kept: never the scrambled line
    // alone, which anyone could unscramble.
    if (sealed.empty())
        return false;
    // A store made before (or by hand) with wider rights is narrowed first:
    // the replacement keeps the mode of the file it replaces.
    const std::string native = NativePath(path.ToCString());
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        chmod(native.c_str(), 0600);
    return WriteFileAtomically(path.ToCString(), sealed + "\n", 0600);
}

bool IsProxySettingChanged(const CProxySetting& stored, const CProxySetting& dialog)
{
    return stored.m_nUseProxy != dialog.m_nUseProxy || !(stored.m_strServer == dialog.m_strServer)
           || !(stored.m_strPort == dialog.m_strPort) || !(stored.m_strUser == dialog.m_strUser)
           || !(stored.m_strPassword == dialog.m_strPassword) || stored.m_nSchemePort != dialog.m_nSchemePort;
}

HRESULT SetProxyFromSetting(ISynchronizer& engine, const CProxySetting& setting)
{
    int port = 0;
    parseInt(setting.m_strPort, port);
    const int auth = setting.m_strUser.IsEmpty() && setting.m_strPassword.IsEmpty() ? 0 : 1;
    const HRESULT hr = engine.SetProxyInfo(setting.m_nSchemePort, setting.m_strServer, port, auth, setting.m_strUser,
                                           setting.m_strPassword);
    SyncInfo("SetProxyInfo --->  hr=%x ", unsigned(hr));
    return hr;
}
