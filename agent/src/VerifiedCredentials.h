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
//
// Not thread-safe: the owner serialises every call (the credential lock).
#ifndef AGENT_SRC_VERIFIEDCREDENTIALS_H
#define AGENT_SRC_VERIFIEDCREDENTIALS_H

#include <cstddef>
#include <string>

class VerifiedCredentials {
public:
    static constexpr size_t kSlots = 16;

    VerifiedCredentials();
    ~VerifiedCredentials();
    VerifiedCredentials(const VerifiedCredentials &) = delete;
    VerifiedCredentials &operator=(const VerifiedCredentials &) = delete;

    // True, with the user's name in *name, when value was remembered since
    // the last clear().
    bool find(const std::string &value, std::string *name);
    // Remembers value as having passed the check for the user name.
    void remember(const std::string &value, const std::string &name);
    // Forgets every value.
    void clear();
    // Number of values remembered (for tests).
    size_t size() const;

private:
    static constexpr size_t kDigestSize = 32;
    struct Slot {
        bool used = false;
        unsigned char digest[kDigestSize] = {};
        std::string name;
    };
    // HMAC-SHA-256 of value under the process key; false when it cannot be had.
    bool digestOf(const std::string &value, unsigned char *out);

    struct KeyedMac;
    // HMAC-SHA-256 keyed with key; null when OpenSSL cannot provide it.
    static KeyedMac *newKeyedMac(const unsigned char *key, size_t length);

    Slot m_slots[kSlots];
    size_t m_next = 0;
    KeyedMac *m_mac = nullptr;  // the keyed HMAC every digest starts from, made at first use
    unsigned char m_key[kDigestSize] = {};
    bool m_keyed = false;
};

#endif
