#pragma once

// Seals short secrets (passwords) so that settings files never hold them in
// the clear. A sealed value is the Base64 text of an authenticated
// encryption under a key that lives apart from the settings:
// - machine scope: a key file in a folder every user of the computer reads
//   (the cloud share's Share folder). Anyone who can read that folder can
//   unseal, as with a machine-wide protection of the system; a copy of the
//   settings file alone reveals nothing.
// - user scope: a key in the user's keyring when a Secret Service answers,
//   else a key file only its user can read.

#include "platform/text/CString.h"

#include <string>
#include <string_view>

class SecretProtector {
public:
    // The key file is made in `keyFolder` on the first seal.
    static SecretProtector ForMachine(const CString& keyFolder);
    // `useKeyring` false goes straight to the key file (tests, or a session
    // known to have no keyring).
    static SecretProtector ForUser(bool useKeyring = true);

    // The sealed text; empty when no key can be had.
    std::string Seal(std::string_view plain) const;
    // False for a text that is not one of our sealed values or does not
    // open under our key; `plain` is then left alone.
    bool Unseal(std::string_view sealed, std::string& plain) const;

    // Where the key file is (or would be).
    CString KeyFile() const { return m_keyFile; }

private:
    enum class Scope { Machine, User };
    SecretProtector(Scope scope, CString keyFile, bool useKeyring);
    bool Key(std::string& key, bool create) const;

    Scope m_scope;
    CString m_keyFile;
    bool m_useKeyring;
};
