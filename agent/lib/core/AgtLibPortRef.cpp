/*
 * Turns the text given to a port reference into a handle, once, while the reference is built. The
 * caller states what kind of name the text is, and that picks the lookup or the order of lookups.
 * The lookups' own guards end when they return; the reference's hold keeps the handle usable
 * afterwards.
 */
#include "AgtLibPortRef.h"

#include <cstring>

#include "AgtLibLookup.h"
#include "IndexString.h"

namespace {

// The handle a text names by `by`; the caller holds the inventory.
qvtl_t *resolve(AgtPortBy by, const char *text)
{
    if (text == nullptr)
        return nullptr;
    bool isMac = false;
    switch (by) {
    case AgtPortBy::Wwn:
        return get_qvtl_handler_by_pwwn(text);
    case AgtPortBy::FcMac:
        return get_fc_qvtl_handler_by_mac(text);
    case AgtPortBy::EthMac:
        return get_eth_qvtl_handler_by_mac(text);
    case AgtPortBy::Mac: {
        // The Ethernet lookup runs only when the port has no FC or FCoE IOC.
        qvtl_t *h = get_fc_qvtl_handler_by_mac(text);
        return h != nullptr ? h : get_eth_qvtl_handler_by_mac(text);
    }
    case AgtPortBy::Index:
    case AgtPortBy::IndexOrEth: {
        const std::string key = agtIndexKey(text, &isMac);
        if (!isMac)
            return get_qvtl_handler_by_pwwn(key.c_str());
        return resolve(by == AgtPortBy::Index ? AgtPortBy::FcMac : AgtPortBy::Mac, key.c_str());
    }
    case AgtPortBy::IndexExact: {
        const size_t len = strlen(text);
        // Nothing is cut here: 24 characters give null, where Index would use the first 23.
        if (len == kWwnTextLength)
            return get_qvtl_handler_by_pwwn(text);
        if (len == kMacTextLength)
            return get_fc_qvtl_handler_by_mac(text);
        return nullptr;
    }
    case AgtPortBy::Adapter: {
        const std::string key = agtIndexKey(text, &isMac);
        return isMac ? get_qvtl_handler_by_amac(key.c_str())
                     : get_qvtl_handler_by_awwn(key.c_str());
    }
    }
    return nullptr;
}

}  // namespace

AgtPortRef::AgtPortRef(AgtPortBy by, const char *text) : handle_(resolve(by, text)) {}

// A WWN that is present but unknown gives an empty reference; the MAC is not tried then.
AgtPortRef::AgtPortRef(const char *wwn, AgtPortBy macBy, const char *mac)
    : handle_(wwn != nullptr && wwn[0] != '\0' ? resolve(AgtPortBy::Wwn, wwn) : resolve(macBy, mac))
{}
