// glib's headers first: Qt's keyword macros would otherwise rewrite them.
#include <libsecret/secret.h>
#include <sodium.h>

#include "platform/system/SecretProtector.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Before Base64, a sealed value is this tag, a 24-byte nonce, a 16-byte authentication code and
// the encrypted text, which is as long as the plain one. A 10-byte secret takes 4 + 24 + 16 + 10 =
// 54 bytes and becomes 72 characters.
constexpr char kMagic[4] = {'B', 'K', 'S', '1'};
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;

bool sodiumReady()
{
    // sodium_init() gives 1 when the library was already set up, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string toBase64(const std::string& bin)
{
    // The encoded length counts a terminating zero: 32 bytes need 45, of which 44 are text. The
    // resize below drops it.
    std::string out(sodium_base64_encoded_len(bin.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(strlen(out.c_str()));
    return out;
}

// Accepts only text that is Base64 to its last character. On failure `bin` holds scratch bytes, so
// callers pass a local string.
bool fromBase64(std::string_view text, std::string& bin)
{
    bin.assign(text.size(), '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Given an `end` pointer, the decoder stops at the first character it does not know and still
    // reports success; comparing `end` with the end of the text is what refuses trailing junk.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), text.data(), text.size(), nullptr,
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0
        || end != text.data() + text.size())
        return false;
    bin.resize(len);
    return true;
}

bool readKeyFile(const std::string& path, std::string& key)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // The spare byte exposes a file that is too long: it reads as 33 bytes and is refused like a
    // short one.
    char buf[kKeySize + 1];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n != ssize_t(kKeySize))
        return false;
    key.assign(buf, kKeySize);
    return true;
}

// A new key appears whole or not at all, and two processes making one at
// the same time end up with the same key: the loser of link() reads the
// winner's.
bool makeKeyFile(const std::string& path, mode_t mode, std::string& key)
{
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)
        return false;
    std::string fresh(kKeySize, '\0');
    randombytes_buf(fresh.data(), fresh.size());
    // The mode is set explicitly because mkstemp() makes the file 0600. The fsync() comes before
    // link() so that the final name never points at a key that is not yet on disk.
    bool ok = fchmod(fd, mode) == 0 && write(fd, fresh.data(), fresh.size()) == ssize_t(fresh.size()) && fsync(fd) == 0;
    close(fd);
    if (ok)
        ok = link(tmp.c_str(), path.c_str()) == 0;
    unlink(tmp.c_str());
    sodium_memzero(fresh.data(), fresh.size());
    // The result rests on what the file now holds, not on `ok`: after a lost race the read
    // succeeds, after a failed write with no key file there it fails.
    return readKeyFile(path, key);
}

const SecretSchema* keyringSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "org.brinkelt.SealKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"scope", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// The user's key from the keyring; false when no Secret Service answers.
bool keyringKey(std::string& key, bool create)
{
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(keyringSchema(), nullptr, &error, "scope", "user", nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    // An entry that does not decode to a full key counts as a failure and is not replaced, even
    // with `create`.
    if (found) {
        std::string bin;
        const bool ok = fromBase64(found, bin) && bin.size() == kKeySize;
        secret_password_free(found);
        if (ok)
            key = bin;
        return ok;
    }
    if (!create)
        return false;
    std::string fresh(kKeySize, '\0');
    randombytes_buf(fresh.data(), fresh.size());
    // The keyring takes the password as a C string, and a raw key may hold zero bytes.
    const std::string text = toBase64(fresh);
    const gboolean stored = secret_password_store_sync(keyringSchema(), SECRET_COLLECTION_DEFAULT, "Brinkelt seal key",
                                                       text.c_str(), nullptr, &error, "scope", "user", nullptr);
    if (error)
        g_error_free(error);
    if (!stored)
        return false;
    key = fresh;
    return true;
}

} // namespace

SecretProtector::SecretProtector(Scope scope, CString keyFile, bool useKeyring)
    : m_scope(scope)
    , m_keyFile(std::move(keyFile))
    , m_useKeyring(useKeyring)
{
}

SecretProtector SecretProtector::ForMachine(const CString& keyFolder)
{
    return SecretProtector(Scope::Machine, keyFolder + "/SealKey.bin", false);
}

SecretProtector SecretProtector::ForUser(bool useKeyring)
{
    return SecretProtector(Scope::User, GetConfigFolder() + "/UserSealKey.bin", useKeyring);
}

// In user scope the keyring comes first, and any failure there falls through to the key file.
// `create` lets a missing key be made; Unseal passes false, since a new key could not open an old
// value.
bool SecretProtector::Key(std::string& key, bool create) const
{
    if (!sodiumReady())
        return false;
    if (m_scope == Scope::User && m_useKeyring && keyringKey(key, create))
        return true;
    const std::string path = NativePath(m_keyFile);
    if (m_scope == Scope::User) {
        // Only its user may read the user's key: a file others can read is
        // not trusted to be ours.
        struct stat st {};
        // A missing file passes, to be made below. lstat() looks at a symbolic link itself, which
        // is no regular file; a mode of 0640 leaves 040 under the mask and is refused.
        if (lstat(path.c_str(), &st) == 0
            && (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0))
            return false;
    }
    if (readKeyFile(path, key))
        return true;
    if (!create)
        return false;
    const int slash = m_keyFile.ReverseFind('/');
    if (slash > 0)
        CreateFolderTree(m_keyFile.Left(slash));
    // A key file of the wrong size also gets here; link() then fails on the existing name, so the
    // file is not overwritten and the call returns false.
    return makeKeyFile(path, m_scope == Scope::Machine ? 0644 : 0600, key);
}

std::string SecretProtector::Seal(std::string_view plain) const
{
    std::string key;
    if (!Key(key, true))
        return std::string();
    std::string bin(sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(bin.data());
    memcpy(out, kMagic, sizeof kMagic);
    unsigned char* nonce = out + sizeof kMagic;
    // A fresh random nonce for each seal lets one key serve many values; it is not secret and
    // travels with the text.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, reinterpret_cast<const unsigned char*>(key.data()));
    sodium_memzero(key.data(), key.size());
    return toBase64(bin);
}

bool SecretProtector::Unseal(std::string_view sealed, std::string& plain) const
{
    std::string bin;
    // 28 bytes come before the authentication code, so 44 is the least a value can have, that of
    // an empty secret. The size check below also keeps the subtraction for `out` from wrapping.
    const size_t head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
    if (!sodiumReady() || !fromBase64(sealed, bin) || bin.size() < head + crypto_secretbox_MACBYTES
        || memcmp(bin.data(), kMagic, sizeof kMagic) != 0)
        return false;
    std::string key;
    if (!Key(key, false))
        return false;
    const auto* in = reinterpret_cast<const unsigned char*>(bin.data());
    std::string out(bin.size() - head - crypto_secretbox_MACBYTES, '\0');
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), in + head, bin.size() - head,
                                               in + sizeof kMagic, reinterpret_cast<const unsigned char*>(key.data()))
                    == 0;
    sodium_memzero(key.data(), key.size());
    if (ok)
        plain = out;
    return ok;
}
