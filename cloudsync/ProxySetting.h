#pragma once

// The proxy the component goes through, kept per user in one line of the
// file "Brinkelt/ProxySetting" of the user folder. The line is the record
// scrambled by nqRegEx and then sealed for the user (SecretProtector's user
// scope), so neither the user name nor the password is ever in the clear on
// disk. A line that is not sealed is an older scrambled one and is still
// read; the next save seals it.

#include "platform/cloud/ISynchronizer.h"
#include "platform/system/SecretProtector.h"
#include "platform/text/CString.h"
#include "platform/text/CStringW.h"

#include <string>

class CProxySetting {
public:
    int m_nUseProxy = 0;
    CStringW m_strServer;
    CStringW m_strPort;
    CStringW m_strUser;
    CStringW m_strPassword;
    int m_nSchemePort = 443;

    // Reads the store; without the file, or with a line that does not
    // decode, the record stays as it was.
    void Load();
    void Load(const SecretProtector& protector, const CStringW& path);
    // Replaces the store (mode 0600, through a temporary file); false when
    // it could not be written.
    bool Save() const;
    bool Save(const SecretProtector& protector, const CStringW& path) const;

    // "flag,server,port,user,password,schemeport" with "," and "\" in a
    // field escaped by "\", so a password holding a comma survives.
    CStringW Format() const;
    // Takes the pieces a line has; missing or empty pieces leave the fields.
    void Parse(const CStringW& line);

    static CStringW StorePath();
    static SecretProtector Protector();
};

// True when the dialog's values differ from the stored ones.
bool IsProxySettingChanged(const CProxySetting& stored, const CProxySetting& dialog);

// Hands the record's proxy to the component (authentication when a user
// name or a password is set) and logs the call, never the password.
HRESULT SetProxyFromSetting(ISynchronizer& engine, const CProxySetting& setting);

// The store's scrambler. Its fixed values (key, seeds, start byte,
// alphabet, seed offset) and its generator are our own and never change:
// a line written with other values reads back as garbage.
class nqRegEx {
public:
    static constexpr int kOutChars = 520;
    enum Result { kOk = 0, kNoText = -2, kEmptyText = -3, kTooLong = -4 };

    // plain: code-page bytes; out: the scrambled text.
    static int Encode(const char* plain, std::string& out);
    // scrambled: the text Encode made; out: the plain bytes. A text with a
    // character outside the alphabet gives kNoText.
    static int Decode(const char* scrambled, std::string& out);
};
