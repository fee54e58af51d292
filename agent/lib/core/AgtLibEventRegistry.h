// Keeping the agent's event registrations: one registration per object key
// and category.
#ifndef AGENT_LIB_AGTLIBEVENTREGISTRY_H
#define AGENT_LIB_AGTLIBEVENTREGISTRY_H

#include <string>

#include "AgtLibEventOutbox.h"
#include "AgtLibEventState.h"
#include "AgtLibInventory.h"
#include "qvtl_types.h"

// Adapter, logical-port and nexus registrations ask for the plain callback
// form.
constexpr uint32_t kAgtPlainForm = 2;

// What an event callback holds for its whole run, in the library's lock
// order: the event state (it reads the index maps and may change
// registrations), then the inventory (it uses the handles it was registered
// with and looks functions up), so that a start or end call waits for it.
// The event JSON goes to the daemon once both are released (the outbox is
// declared first, so it ends last): the daemon's callback may stop and start
// the library, which waits for both.
class AgtEventCallbackHold {
private:
    AgtEventOutbox outbox_{true};
    AgtEventRegistryHold registry_;
    AgtInventoryReadGuard inventory_;
};

// Unregisters a handle of `category` with that category's call; the
// result is not used.
void agtUnregisterHandle(int category, void *h);

// What is logged when one of a logical port's three registrations fails;
// a text may name the status with one %d.
struct AgtLportRegisterTexts {
    const char *lport;
    const char *rport;
    const char *itnim;
};

// Registers the logical-port, remote-port and nexus callbacks (no user
// data) of the logical port `lpwwn`, text `lpText`, on function `ioc`; each
// one that is made maps `lpText` to `basePort`. Returns the status of the
// last registration.
qvt_status_t agtRegisterLogicalPort(qvtl_t *ioc, wwn_t lpwwn, const std::string &lpText,
                                    const std::string &basePort,
                                    const AgtLportRegisterTexts &texts);

// Makes the registration `reg` (-> status, handle) of `category` under
// `key` unless that key already holds one: a repeated registration would
// double every later event and orphan the first handle. An existing key
// counts as success. On success the key is mapped to `basePort` when given.
template <class Handle, class Register>
qvt_status_t agtRegisterKeyed(int category, const std::string &key, const char *basePort,
                              Register reg)
{
    AgtEventRegistryHold hold;
    AgtEventState &s = agtEventState();
    if (s.eventCbPtrMap[category].count(key))
        return QVT_STATUS_OK;
    Handle *h = nullptr;
    qvt_status_t st = reg(&h);
    if (st == QVT_STATUS_OK && h) {
        s.eventCbPtrMap[category][key] = h;
        if (basePort)
            s.wwnToPortWwnMap[key] = basePort;
    }
    return st;
}

#endif
