// Basic credentials that passed the password check, remembered so that a
// console sending the same "authorization" value with every request is not
// decoded and hashed again each time.
//
// An entry holds a keyed digest (HMAC-SHA-256 under a random key drawn once
// per process) of the whole field value, and the user's name: never the value
// or the password. Only values that passed are remembered; the owner drops
// every entry whenever the password file changes. At most kSlots entries are
// kept, the oldest making room. A lookup compares its digest with every slot
// in constant time, so the time taken does not tell which entry matched.
// Without randomness for the key nothing is ever remembered.
#ifndef AGENT_SRC_VERIFIEDCREDENTIALS_H
#define AGENT_SRC_VERIFIEDCREDENTIALS_H

#include <cstddef>
#include <string>

// The keyed digest of one field value, wiped when it goes. Made by any
// thread without a lock, so that a caller can have it before taking the
// lock that serialises its VerifiedCredentials.
class CredentialDigest {
public:
    static constexpr size_t kSize = 32;

    // The digest of value; one that cannot be had (no key, OpenSSL failed)
    // is not ok() and matches nothing.
    explicit CredentialDigest(const std::string &value);
    ~CredentialDigest();
    CredentialDigest(const CredentialDigest &) = delete;
    CredentialDigest &operator=(const CredentialDigest &) = delete;

    bool ok() const { return m_ok; }
    const unsigned char *bytes() const { return m_bytes; }

private:
    unsigned char m_bytes[kSize] = {};
    bool m_ok = false;
};

// Not thread-safe: the owner serialises every call (the credential lock).
class VerifiedCredentials {
public:
    static constexpr size_t kSlots = 16;

    VerifiedCredentials() = default;
    ~VerifiedCredentials();
    VerifiedCredentials(const VerifiedCredentials &) = delete;
    VerifiedCredentials &operator=(const VerifiedCredentials &) = delete;

    // True, with the user's name in *name, when the value of digest was
    // remembered since the last clear().
    bool find(const CredentialDigest &digest, std::string *name) const;
    bool find(const std::string &value, std::string *name) const
    {
        return find(CredentialDigest(value), name);
    }
    // Remembers the value of digest as having passed the check for the user name.
    void remember(const CredentialDigest &digest, const std::string &name);
    void remember(const std::string &value, const std::string &name)
    {
        remember(CredentialDigest(value), name);
    }
    // Forgets every value.
    void clear();
    // Number of values remembered (for tests).
    size_t size() const;

private:
    struct Slot {
        bool used = false;
        unsigned char digest[CredentialDigest::kSize] = {};
        std::string name;
    };

    Slot m_slots[kSlots];
    size_t m_next = 0;
};

#endif
