#ifndef QVTL_BSG_MAP_H
#define QVTL_BSG_MAP_H

// The FC driver's command numbers on the FC transport bsg path: vendor
// requests carry the driver's own number in place of the library's code.

#include <cstddef>
#include <cstdint>

struct qvtl_bsg_cmd_map_entry {
    uint32_t code;    // library command code
    uint32_t number;  // FC driver number
};

// The ordinary codes and their numbers.
extern const qvtl_bsg_cmd_map_entry qvtl_bsg_cmd_map[];
extern const size_t qvtl_bsg_cmd_map_len;

// Codes served by the transport itself (pass-through, debugfs, sysfs); they
// are known on the bsg path and keep their value.
extern const uint32_t qvtl_bsg_special_codes[];
extern const size_t qvtl_bsg_special_codes_len;

bool qvtl_bsg_is_special(uint32_t code);

// Maps *code to its driver number in place (special codes stay). Returns 0
// when the code is known, 1 when it is not (then *code is unchanged).
int qvtl_map_opensrc_iocmd_codes(uint32_t *code);

#endif
