#include "VerifiedCredentials.h"

#include <cstring>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

// The keyed HMAC-SHA-256 every digest starts from; built once per key.
struct VerifiedCredentials::KeyedMac {
    EVP_MAC *mac = nullptr;
    EVP_MAC_CTX *keyed = nullptr;

    ~KeyedMac()
    {
        EVP_MAC_CTX_free(keyed);
        EVP_MAC_free(mac);
    }
};

VerifiedCredentials::KeyedMac *VerifiedCredentials::newKeyedMac(const unsigned char *key,
                                                                size_t length)
{
    auto *k = new KeyedMac();
    k->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    k->keyed = k->mac ? EVP_MAC_CTX_new(k->mac) : nullptr;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (k->keyed == nullptr || EVP_MAC_init(k->keyed, key, length, params) != 1) {
        delete k;
        return nullptr;
    }
    return k;
}

VerifiedCredentials::VerifiedCredentials()
{
    m_keyed = RAND_bytes(m_key, sizeof(m_key)) == 1;
}

VerifiedCredentials::~VerifiedCredentials()
{
    clear();
    OPENSSL_cleanse(m_key, sizeof(m_key));
    delete m_mac;
}

bool VerifiedCredentials::digestOf(const std::string &value, unsigned char *out)
{
    if (!m_keyed)
        return false;
    if (m_mac == nullptr)
        m_mac = newKeyedMac(m_key, sizeof(m_key));
    if (m_mac == nullptr)
        return false;
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_dup(m_mac->keyed);
    size_t length = 0;
    bool ok = ctx != nullptr &&
              EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(value.data()),
                             value.size()) == 1 &&
              EVP_MAC_final(ctx, out, &length, kDigestSize) == 1 && length == kDigestSize;
    EVP_MAC_CTX_free(ctx);
    return ok;
}

bool VerifiedCredentials::find(const std::string &value, std::string *name)
{
    unsigned char digest[kDigestSize];
    if (!digestOf(value, digest))
        return false;
    // Every slot is compared, used or not, so the time does not depend on the match.
    const Slot *match = nullptr;
    for (const Slot &slot : m_slots) {
        bool equal = CRYPTO_memcmp(slot.digest, digest, kDigestSize) == 0;
        if (equal && slot.used)
            match = &slot;
    }
    OPENSSL_cleanse(digest, sizeof(digest));
    if (match == nullptr)
        return false;
    *name = match->name;
    return true;
}

void VerifiedCredentials::remember(const std::string &value, const std::string &name)
{
    unsigned char digest[kDigestSize];
    if (!digestOf(value, digest))
        return;
    for (Slot &slot : m_slots) {
        if (slot.used && CRYPTO_memcmp(slot.digest, digest, kDigestSize) == 0) {
            slot.name = name;
            OPENSSL_cleanse(digest, sizeof(digest));
            return;
        }
    }
    Slot &slot = m_slots[m_next];
    m_next = (m_next + 1) % kSlots;
    memcpy(slot.digest, digest, kDigestSize);
    slot.name = name;
    slot.used = true;
    OPENSSL_cleanse(digest, sizeof(digest));
}

void VerifiedCredentials::clear()
{
    for (Slot &slot : m_slots) {
        OPENSSL_cleanse(slot.digest, kDigestSize);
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
