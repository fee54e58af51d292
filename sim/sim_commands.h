#ifndef QVTSIM_COMMANDS_H
#define QVTSIM_COMMANDS_H

// Driver commands as the simulated drivers serve them. A handler receives
// the command's payload (an aligned copy, written back after the handler),
// the addressed PCI function's state and the whole state; it fills the reply
// fields and returns the status word the driver writes. Handlers of one
// object area live in one file under handlers/; the table in
// sim_cmd_table.cpp maps each command code to its handler.

#include <json/json.h>

#include <cstddef>
#include <cstdint>

namespace qvtsim {

enum class Transport {
    chr,
    bsg,
    eth
};

struct Command {
    Json::Value &state;    // the whole state (adapters, functions, control)
    Json::Value *fn;       // the addressed PCI function, or null when none matches
    Json::Value *adapter;  // its adapter, or null
    uint32_t code;         // library command code (FC-side type byte)
    uint8_t *payload;      // the record, header first
    size_t len;            // bytes of the payload
    Transport transport;
    bool changed = false;  // set by a handler that changes the state

    template <class T>
    T &rec()
    {
        return *reinterpret_cast<T *>(payload);
    }
};

// Returns the status word for the reply.
typedef uint32_t (*Handler)(Command &cmd);

struct HandlerEntry {
    uint32_t code;
    Handler handler;
};

// The handler of a library command code, or null.
Handler find_handler(uint32_t code);
// The library code served on the Ethernet driver's device for an ioctl
// request whose type byte is 0x44, or 0 when none.
uint32_t code_for_eth_request(uint32_t request);

// Handler tables of the object areas, collected by sim_cmd_table.cpp.
extern const HandlerEntry ioc_handlers[];
extern const size_t ioc_handlers_len;
extern const HandlerEntry adapter_info_handlers[];
extern const size_t adapter_info_handlers_len;
extern const HandlerEntry adapter_handlers[];
extern const size_t adapter_handlers_len;
extern const HandlerEntry port_handlers[];
extern const size_t port_handlers_len;
extern const HandlerEntry qos_handlers[];
extern const size_t qos_handlers_len;
extern const HandlerEntry flash_handlers[];
extern const size_t flash_handlers_len;
extern const HandlerEntry boot_handlers[];
extern const size_t boot_handlers_len;
extern const HandlerEntry vhba_handlers[];
extern const size_t vhba_handlers_len;
extern const HandlerEntry diag_handlers[];
extern const size_t diag_handlers_len;
extern const HandlerEntry debug_handlers[];
extern const size_t debug_handlers_len;
extern const HandlerEntry fcpim_handlers[];
extern const size_t fcpim_handlers_len;

// Bytes of payload a command exchanges on the character device and the
// Ethernet device: its code's size field, except for the few commands whose
// payload the driver defines otherwise.
size_t payload_len(uint32_t code, uint32_t request);

// Helpers for handlers: text fields copied bounded and terminated, WWN and
// MAC texts of the state.
void put_text(char *dst, size_t cap, const Json::Value &v, const char *fallback = "");
uint64_t wwn_of(const Json::Value &v);
void mac_of(const Json::Value &v, uint8_t out[6]);
uint32_t uint_of(const Json::Value &v, uint32_t fallback);

}  // namespace qvtsim

#endif
