#ifndef QVTL_BOOTUPDT_H
#define QVTL_BOOTUPDT_H

// Adapter update from a boot-code package: the members for the adapter's
// card type are written to their flash partitions in a fixed order, option
// ROMs patched for the adapter's device id, the VPD refreshed after the
// option ROM. With no handle every adapter is updated, in parallel threads
// (at most 16 adapters). One adapter takes one update at a time: another
// update of it meanwhile gets QVT_STATUS_DEVBUSY.

#include <cstdint>

#include "qvt_status.h"
#include "qvtl_bootpkg.h"
#include "qvtl_types.h"

#define QVTL_BOOT_MAX_ADAPTERS 16

// Updates the adapter of `h` (or, with h null, every adapter) from the
// package at `fwimgfile`. A nonzero `devid` is only validated
// (QVT_STATUS_INVALID_DEVID outside the accepted set) and nothing is
// written. Without a handle *status receives the mask of adapters updated
// (bit id - 1) and err_code[index] each adapter's status; the result is then
// QVT_STATUS_OK, or QVT_STATUS_FAILED for more than 16 adapters (nothing
// written). With a handle the result is the adapter's update status. When
// the update does not reach the flash (package refused, explicit device id)
// all 16 err_code entries receive the result.
qvt_status_t qvtl_boot_fwupdate(qvtl_t *h, const char *fwimgfile, uint16_t devid, uint16_t *status,
                                qvt_status_t err_code[QVTL_BOOT_MAX_ADAPTERS]);

// Writes the loaded package to the adapter of `h` for card type `cardtype`.
// QVT_STATUS_BOOT_UPDATE_PORT1 for a port-restricted card type through a
// port other than 0, QVT_STATUS_CARDTYPE_MISSING when no block names the
// card type, QVT_STATUS_DEVBUSY when the adapter is being updated already;
// else the first failing write's status. Partitions written before a
// failure keep their new contents.
qvt_status_t qvtl_boot_flash_data(qvtl_t *h, uint16_t devid, uint32_t cardtype,
                                  const qvtl_boot_package &pkg);

// Updates every adapter in parallel (one thread each). QVT_STATUS_FAILED
// (and "Adapter count exceeds the maximum!" on standard output) for more
// than 16 adapters, with err_code untouched; else QVT_STATUS_OK.
qvt_status_t qvtl_update_adapter_thread(const qvtl_boot_package &pkg, uint16_t *status,
                                        qvt_status_t err_code[QVTL_BOOT_MAX_ADAPTERS]);

// Marks the adapter of a handle as being updated while it lives; held() is
// false (and nothing marked) when another update holds it.
class QvtlUpdateClaim {
public:
    explicit QvtlUpdateClaim(const qvtl_t *h);
    ~QvtlUpdateClaim();
    QvtlUpdateClaim(const QvtlUpdateClaim &) = delete;
    QvtlUpdateClaim &operator=(const QvtlUpdateClaim &) = delete;
    bool held() const { return m_held; }

private:
    int m_adapter;
    bool m_held;
};

#endif  // QVTL_BOOTUPDT_H
