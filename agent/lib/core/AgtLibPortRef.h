// The port reference: the one way the data layer reaches an access-library
// handle. It takes the inventory's read side first, then resolves the text
// it was given (a port WWN, an FCoE or Ethernet MAC, an index string or an
// adapter's index) once, through the lookups, and hands out the handle.
//
// Rule: the inventory read lock is held while a handle is used. The
// reference holds it for its whole life, and handle() asserts (in debug
// builds) that the calling thread holds it, so a handle never outlives its
// hold or travels to a thread that has none.
#ifndef AGENT_LIB_AGTLIBPORTREF_H
#define AGENT_LIB_AGTLIBPORTREF_H

#include <cassert>
#include <string>
#include <utility>

#include "AgtLibInventory.h"
#include "qvtl_types.h"

// How a text names the IOC whose handle is wanted. The reference is empty
// for a text that names nothing; a null text is not looked up at all.
enum class AgtPortBy {
    Wwn,         // a port WWN: its FC or FCoE IOC
    FcMac,       // a MAC: the port's first FC or FCoE IOC
    EthMac,      // a MAC: its Ethernet IOC
    Mac,         // a MAC: the FC or FCoE IOC, else the Ethernet IOC
    Index,       // an index string (17 characters: FcMac, else Wwn of its
                 // first 23 characters)
    IndexOrEth,  // as Index, a MAC falling back to its Ethernet IOC
    IndexExact,  // Index, but only a text of exactly 17 or 23 characters
    Adapter,     // an adapter's index string: its MAC (17 characters) or WWN
                 // (the first 23); the first IOC of the adapter's port 0
};

// Asserts, in debug builds, the lock rule for a handle a function was given.
#define AGT_ASSERT_HANDLE_HELD() assert(agtInventoryHeld())

class AgtPortRef {
public:
    AgtPortRef(AgtPortBy by, const char *text);
    AgtPortRef(AgtPortBy by, const std::string &text) : AgtPortRef(by, text.c_str()) {}
    // A reference to the first of the given texts that is not empty (the
    // WWN, else the MAC), as records that carry both name their port.
    AgtPortRef(const char *wwn, AgtPortBy macBy, const char *mac);
    // A reference to what `resolve` (no arguments -> qvtl_t *) finds; it
    // runs once, after the hold is taken. For the lookups with fallbacks of
    // their own.
    template <typename Resolve,
              typename = decltype(static_cast<qvtl_t *>(std::declval<Resolve &>()()))>
    explicit AgtPortRef(Resolve resolve) : handle_(resolve())
    {}

    AgtPortRef(const AgtPortRef &) = delete;
    AgtPortRef &operator=(const AgtPortRef &) = delete;

    // Whether the text named an IOC.
    explicit operator bool() const { return handle_ != nullptr; }

    // The handle, or null when the text named nothing. The calling thread
    // must hold the inventory (this reference's hold is its own thread's).
    qvtl_t *handle() const
    {
        AGT_ASSERT_HANDLE_HELD();
        return handle_;
    }

private:
    AgtInventoryReadGuard hold_;  // taken before the lookup, released last
    qvtl_t *handle_;
};

#endif
