#include "VerifiedCredentials.h"

#include <cstring>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace {

// The HMAC-SHA-256 context keyed with the process key, which every digest
// starts from by copy; null when no key or no HMAC can be had. Made once,
// then only read (by EVP_MAC_CTX_dup, which takes it const), so threads may
// share it. Never freed: a request thread may still use it at exit.
const EVP_MAC_CTX *processKeyedMac()
{
    static const EVP_MAC_CTX *const keyed = []() -> const EVP_MAC_CTX * {
        unsigned char key[CredentialDigest::kSize];
        if (RAND_bytes(key, sizeof(key)) != 1)
            return nullptr;
        EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        EVP_MAC_CTX *ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
        EVP_MAC_free(mac);  // the context holds its own reference
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        if (ctx != nullptr && EVP_MAC_init(ctx, key, sizeof(key), params) != 1) {
            EVP_MAC_CTX_free(ctx);
            ctx = nullptr;
        }
        OPENSSL_cleanse(key, sizeof(key));
        return ctx;
    }();
    return keyed;
}

}  // namespace

CredentialDigest::CredentialDigest(const std::string &value)
{
    const EVP_MAC_CTX *keyed = processKeyedMac();
    if (keyed == nullptr)
        return;
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_dup(keyed);
    size_t length = 0;
    m_ok = ctx != nullptr &&
           EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(value.data()),
                          value.size()) == 1 &&
           EVP_MAC_final(ctx, m_bytes, &length, kSize) == 1 && length == kSize;
    EVP_MAC_CTX_free(ctx);
}

CredentialDigest::~CredentialDigest()
{
    OPENSSL_cleanse(m_bytes, sizeof(m_bytes));
}

VerifiedCredentials::~VerifiedCredentials()
{
    clear();
}

bool VerifiedCredentials::find(const CredentialDigest &digest, std::string *name) const
{
    if (!digest.ok())
        return false;
    // Every slot is compared, used or not, so the time does not depend on the match.
    const Slot *match = nullptr;
    for (const Slot &slot : m_slots) {
        bool equal = CRYPTO_memcmp(slot.digest, digest.bytes(), CredentialDigest::kSize) == 0;
        if (equal && slot.used)
            match = &slot;
    }
    if (match == nullptr)
        return false;
    *name = match->name;
    return true;
}

void VerifiedCredentials::remember(const CredentialDigest &digest, const std::string &name)
{
    if (!digest.ok())
        return;
    for (Slot &slot : m_slots) {
        if (slot.used && CRYPTO_memcmp(slot.digest, digest.bytes(), CredentialDigest::kSize) == 0) {
            slot.name = name;
            return;
        }
    }
    Slot &slot = m_slots[m_next];
    m_next = (m_next + 1) % kSlots;
    memcpy(slot.digest, digest.bytes(), CredentialDigest::kSize);
    slot.name = name;
    slot.used = true;
}

void VerifiedCredentials::clear()
{
    for (Slot &slot : m_slots) {
        OPENSSL_cleanse(slot.digest, sizeof(slot.digest));
        slot.name.clear();
        slot.used = false;
    }
    m_next = 0;
}

size_t VerifiedCredentials::size() const
{
    size_t n = 0;
    for (const Slot &slot : m_slots)
        n += slot.used ? 1 : 0;
    return n;
}
