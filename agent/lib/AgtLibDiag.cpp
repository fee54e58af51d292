// The adapter and port tests of the diagnostics data layer.
#include "AgtLibDiag.h"

#include <cstdio>
#include <exception>

#include "AgtLibCommon.h"
#include "AgtLibDiagIndex.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "FixedText.h"
#include "HbaAdapterSettings.h"
#include "qvtl_adapter.h"
#include "qvtl_diag.h"
#include "qvtl_status.h"

namespace {

// Covers both ways the adapter's state can stop the memory test: the disable call fails, or the
// test itself answers QVT_STATUS_ADAPTER_ENABLED. Callers see the same code for either.
const int kMemTestAdapterState = -7;

// Takes a plain int because the tests keep library statuses and their own preset 1 in the same
// variable. The cast lets both reach the library's text lookup, so an unknown port in the FC
// loopback test gets the library's text for status value 1.
const char *statusText(int status)
{
    return qvtl_status_to_string(static_cast<qvt_status_t>(status));
}

// The code is matched as a whole, not bit by bit, so a combination such as 3 gives "Unknown". A
// name added here must fit hbaMemoryTestInfo_t::type, which holds 15 characters plus the
// terminator.
const char *memTestAlgorithm(uint8_t algo)
{
    switch (algo) {
    case 1:
        return "walk01";
    case 2:
        return "marchy";
    case 8:
        return "movi";
    case 16:
        return "tlapnpsf1t";
    default:
        return "Unknown";
    }
}

// The handle of a FC loopback or queue test: a MAC or WWN that must be well
// formed. False (logged) for a malformed text; *h is then untouched.
bool checkedPortHandle(const std::string &indexStr, qvtl_t **h)
{
    const std::string index = agtDiagIndex(indexStr);
    // The length alone picks the branch: "00:05:1e:00:00:01" has 17 characters and is checked as a
    // MAC, while "10:00:00:05:1e:00:00:01" has 23 and is checked as a WWN.
    if (index.size() == 17) {
        if (validateMAC(index) != 0) {
            AGT_LOG(AGT_LOG_DEBUG, "mac %s is not in proper format ", index.c_str());
            return false;
        }
        *h = get_fc_qvtl_handler_by_mac(index.c_str());
        // True only means that the text was well formed. The lookup may still have stored null, so
        // callers test the handle separately.
        return true;
    }
    if (validateWWN(index) != 0) {
        AGT_LOG(AGT_LOG_ERROR, "wwn %s is not in proper format ", indexStr.c_str());
        return false;
    }
    *h = get_qvtl_handler_by_pwwn(index.c_str());
    return true;
}

// Shared by the catch-all handlers of the tests, which then return 1. Those handlers keep an
// exception raised in a test's body from leaving an extern "C" function.
void logCaught(const char *function)
{
    AGT_LOG(AGT_LOG_ERROR, "Inside catch. - End of %s", function);
}

}  // namespace

// These definitions pair with the extern template declarations in the header. Those suppress
// implicit instantiation in the files that include it, so without these two lines such callers
// could fail to link.
template uint64_t convert_from_hex_string<uint64_t>(const std::string &text);
template uint32_t convert_from_hex_string<uint32_t>(const std::string &text);

// Resolves the handle and adapter id, notes whether the adapter is enabled, disables it if so,
// runs the test, restores the earlier state and only then turns the status into text and record.
// An adapter that was already disabled on entry is neither disabled nor enabled here.
int hba_memoryTest(const std::string &indexStr, hbaMemoryTestInfo_t *pMemTestInfo,
                   hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_memoryTest BEGIN");
    try {
        qvt_diag_memtest_result_t result = {};
        // Cleared before any early return, so the caller can't mistake values of an earlier run
        // for this one's.
        if (pMemTestInfo != nullptr)
            *pMemTestInfo = {};
        // Declared ahead of the lookups, so it is held while the handle is in use and released on
        // every way out of the block, exceptions included.
        AgtInventoryReadGuard inventory;
        const std::string index = agtDiagIndex(indexStr);
        qvtl_t *h = nullptr;
        uint32_t adapterId = 0;
        // A MAC may belong to either kind of port, so the FC lookup goes first and the Ethernet
        // one runs only when it finds nothing. The id is searched in two steps as well, by adapter
        // MAC and then by port MAC, with 0 meaning not found.
        if (index.size() == 17) {
            h = get_fc_qvtl_handler_by_mac(index.c_str());
            if (h == nullptr)
                h = get_eth_qvtl_handler_by_mac(index.c_str());
            if (h != nullptr) {
                adapterId = get_adapter_id_by_mac(index.c_str());
                if (adapterId == 0)
                    adapterId = get_adapter_id_by_port_mac(index.c_str());
            }
        } else {
            h = get_qvtl_handler_by_awwn(index.c_str());
            if (h != nullptr)
                adapterId = get_adapter_id(index.c_str());
        }
        // The id is needed below to ask whether the adapter is disabled. A handle without one ends
        // here, before anything is changed and without a text.
        if (h != nullptr && adapterId == 0)
            return 1;

        // Stands as the result when there is no handle: the code then falls through to the last
        // branch below, which writes the text for 1 and returns 1.
        int status = 1;
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_memoryTest");
        } else {
            const bool wasEnabled = !qvtl_adapter_is_disabled(adapterId);
            std::string errText;
            if (wasEnabled) {
                AGT_LOG(AGT_LOG_TRACE, "invoke hba_setAdapterState. Disabling the Adapter.");
                // A failed disable ends the call before the memory test starts.
                if (hba_setAdapterState(index.c_str(), false, errText) != 0) {
                    agtDiagSetText(pDiagInfo, "Unable to Disable the Adapter");
                    AGT_LOG(AGT_LOG_ERROR, "Unable to Disable the Adapter");
                    return kMemTestAdapterState;
                }
            }
            // A failure is held in status rather than returned at once, because the adapter must
            // first be enabled again.
            status = qvtl_diag_memtest(h, 0, &result);
            AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_memtest - qvtStatus = %d", status);
            // Runs whatever the test returned, but only for an adapter that this call disabled.
            if (wasEnabled) {
                AGT_LOG(AGT_LOG_TRACE, "invoke hba_setAdapterState - Enabling the Adapter.");
                // Kept apart from status so that a successful enable doesn't overwrite the outcome
                // of the test.
                int rc = hba_setAdapterState(index.c_str(), true, errText);
                if (rc != 0) {
                    // An adapter left disabled is not a passed test: the
                    // test fails with the enable's status even when the
                    // memory was good.
                    AGT_LOG(AGT_LOG_ERROR, "Adapter enable failed - qvtStatus = %d", rc);
                    agtDiagSetText(pDiagInfo,
                                   "Adapter enable failed after the test - " +
                                       (errText.empty() ? std::string(statusText(rc)) : errText));
                    return rc;
                }
            }
        }

        // A test that ran and found a bad word is a failed test, not a pass
        // with a result nobody reads.
        if (status == QVT_STATUS_OK && result.status != 0)
            status = QVT_STATUS_MEMTEST_FAILED;
        if (status == QVT_STATUS_OK) {
            agtDiagSetText(pDiagInfo, "diag memtest successful");
        } else if (status == QVT_STATUS_ADAPTER_ENABLED) {
            // The text is taken before status is replaced by -7, so the user still reads the
            // library's own reason.
            agtDiagSetText(pDiagInfo, statusText(status));
            status = kMemTestAdapterState;
        } else {
            // Reached by every other failure, including a null handle. In that case result is
            // still all zero, so the record shows zeros and the type "Unknown".
            if (pMemTestInfo != nullptr) {
                pMemTestInfo->status = static_cast<int>(result.status);
                pMemTestInfo->addr = result.addr;
                pMemTestInfo->exp = result.exp;
                pMemTestInfo->act = result.act;
                pMemTestInfo->err_status = result.err_status;
                pMemTestInfo->err_addr = result.err_addr;
                agtCopyText(pMemTestInfo->type, memTestAlgorithm(result.algo));
            }
            agtDiagSetText(pDiagInfo, statusText(status));
        }
        AGT_LOG(AGT_LOG_DEBUG, "hba_memoryTest END");
        return status;
    } catch (...) {
        logCaught("hba_memoryTest");
        return 1;
    }
}

// A return of 0 says that the self test ran, not that the parts passed; the caller must read the
// three flags. On any other return the flags stay false, and no text is produced.
int hba_postTest(const std::string &hba_wwn, hbaPostTestInfo_t *pPostTestInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_postTest BEGIN");
    try {
        uint8_t result[3] = {};  // internal memory, external memory, SerDes
        if (pPostTestInfo != nullptr)
            *pPostTestInfo = {};
        AgtInventoryReadGuard inventory;
        qvtl_t *h = get_qvtl_handler_by_awwn(agtDiagIndex(hba_wwn).c_str());
        if (h == nullptr)
            return 1;
        qvt_status_t status = qvtl_diag_post(h, result);
        if (status != QVT_STATUS_OK)
            return status;
        if (pPostTestInfo != nullptr) {
            // Only the value 1 counts as a pass. A result of {1, 0, 1} sets imist_pass and
            // serdes_pass, leaves emist_pass false and still returns 0.
            pPostTestInfo->imist_pass = result[0] == 1;
            pPostTestInfo->emist_pass = result[1] == 1;
            pPostTestInfo->serdes_pass = result[2] == 1;
        }
        AGT_LOG(AGT_LOG_DEBUG, "hba_postTest END");
        return 0;
    } catch (...) {
        logCaught("hba_postTest");
        return 1;
    }
}

int hba_loopbackTest(const std::string &port_wwn, uint32_t mode, uint32_t speed,
                     uint32_t frame_count, const std::string &pattern,
                     hbaLoopbackTestInfo_t *pLoopbackInfo, hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_loopbackTest BEGIN");
    try {
        qvt_diag_loopback_result_t result = {};
        if (pLoopbackInfo != nullptr)
            *pLoopbackInfo = {};
        AgtInventoryReadGuard inventory;
        qvtl_t *h = nullptr;
        if (!checkedPortHandle(port_wwn, &h))
            return 1;
        // Parsing never fails the call: "a5a5a5a5" gives 0xa5a5a5a5, "a5g" stops at the g and
        // gives 0xa5, text without a number gives 0, and "1ffffffff" is capped at 0xffffffff.
        const uint32_t pat = convert_from_hex_string<uint32_t>(pattern);
        // Preset for a null handle, which then shares the failure path below: text for status 1,
        // return 1, record left cleared.
        int status = 1;
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_loopbackTest");
        } else {
            status =
                qvtl_diag_loopback(h, static_cast<qvt_port_opmode_t>(mode),
                                   static_cast<qvt_port_speed_t>(speed), frame_count, pat, &result);
            AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_loopbackTest - qvtStatus = %d", status);
        }
        if (status != QVT_STATUS_OK) {
            agtDiagSetText(pDiagInfo, statusText(status));
            return status;
        }
        agtDiagSetText(pDiagInfo, "diag loopback is successful");
        if (pLoopbackInfo != nullptr) {
            // The test's own status, separate from the operation status checked above. It can be
            // non-zero although the function returns 0.
            pLoopbackInfo->status = result.status;
            pLoopbackInfo->numrcvfrm = result.numrcvfrm;
            pLoopbackInfo->badfrmoff = result.badfrminf;
            pLoopbackInfo->badfrmnum = result.badfrmnum;
        }
        AGT_LOG(AGT_LOG_DEBUG, "hba_loopbackTest END");
        return 0;
    } catch (...) {
        logCaught("hba_loopbackTest");
        return 1;
    }
}

int hba_queueTest(const std::string &port_wwn, hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_queueTest BEGIN");
    try {
        qvt_diag_qtest_result_t result = {};
        AgtInventoryReadGuard inventory;
        qvtl_t *h = nullptr;
        if (!checkedPortHandle(port_wwn, &h))
            return 1;
        // Unlike the FC loopback test, an unknown port returns here without writing a text.
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - qvtl_diag_queuetest");
            return 1;
        }
        qvt_status_t status = qvtl_diag_queuetest(h, 4, &result);  // 4: all queues
        AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_queuetest - qvtStatus = %d", status);
        // The texts of this test are built in 128-character buffers.
        if (status != QVT_STATUS_OK) {
            agtDiagSetText(pDiagInfo, statusText(status), 128);
            return status;
        }
        agtDiagSetText(pDiagInfo, "Diag Queuetest for all queues are successful", 128);
        AGT_LOG(AGT_LOG_DEBUG, "hba_queueTest END");
        return 0;
    } catch (...) {
        logCaught("hba_queueTest");
        return 1;
    }
}

// Gathers everything in a local record and text and hands both over at the end, so unlike the FC
// loopback test it also fills the record for an unknown port or a failed operation. The speed is
// unnamed because the library call takes none.
int eth_loopbackTest(const std::string &port_MAC, uint32_t mode, uint32_t /*speed*/,
                     uint32_t frame_count, const std::string &pattern,
                     hbaLoopbackTestInfo_t *pLoopbackInfo, hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "eth_loopbackTest BEGIN");
    try {
        qvt_diag_loopback_result_t result = {};
        hbaLoopbackTestInfo_t info = {};
        AgtInventoryReadGuard inventory;
        const std::string index = agtDiagIndex(port_MAC);
        // The MAC's format isn't checked first; a text that matches no port ends as "Port ... not
        // found." with a return of 1.
        qvtl_t *h = get_eth_qvtl_handler_by_mac(index.c_str());
        const uint32_t pat = convert_from_hex_string<uint32_t>(pattern);
        // Not initialised, so every branch below must write it before it is passed on. snprintf
        // cuts longer texts to 127 characters.
        char text[128];
        int rc = 0;
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - eth_loopbackTest");
            info.failed = true;
            snprintf(text, sizeof text, "Port %s not found.", port_MAC.c_str());
            rc = 1;
        } else {
            qvt_status_t status = qvtl_diag_eth_loopback(h, static_cast<qvt_port_opmode_t>(mode),
                                                         frame_count, pat, &result);
            AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_eth_loopback - qvtStatus = %d", status);
            // Copied before the status is looked at, so the frame counts reach the caller even
            // when the operation failed.
            info.numrcvfrm = result.numrcvfrm;
            info.badfrmoff = result.badfrminf;
            info.badfrmnum = result.badfrmnum;
            info.numtxmfrm = result.numtxmfrm;
            info.numosffrm = result.numosffrm;
            if (status != QVT_STATUS_OK) {
                snprintf(text, sizeof text, "%s", statusText(status));
                info.status = status;
                info.failed = true;
                rc = status;
            } else {
                // The operation completed but the test found an error. Only the record and the
                // text say so, as rc stays 0.
                if (result.status != 0) {
                    info.failed = true;
                    snprintf(text, sizeof text, "Error: %s", statusText(result.status));
                } else {
                    snprintf(text, sizeof text, "Loopback test status for port is %s",
                             statusText(0));
                }
                // A test status of 1 sets both failed and unknownFailure, a status of 2 sets only
                // failed, and 0 sets neither.
                info.unknownFailure = result.status == 1;
                info.status = result.status;
            }
        }
        agtDiagSetText(pDiagInfo, text, sizeof text);
        // The only write to the caller's record, so after an exception it still holds what the
        // caller put there.
        if (pLoopbackInfo != nullptr)
            *pLoopbackInfo = info;
        AGT_LOG(AGT_LOG_DEBUG, "eth_loopbackTest END");
        return rc;
    } catch (...) {
        logCaught("eth_loopbackTest");
        return 1;
    }
}

int hba_pciLoopbackTest(const std::string &indexStr, uint32_t pattern, uint32_t frame_count,
                        hbaPciLoopbackTestInfo_t *pPciInfo, hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_pciLoopbackTest BEGIN");
    try {
        qvt_diag_fwping_result_t result = {};
        if (pPciInfo != nullptr)
            *pPciInfo = {};
        AgtInventoryReadGuard inventory;
        qvtl_t *h = agtDiagPortHandle(indexStr, true);
        int status = 1;
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_pciLoopbackTest");
        } else {
            // The library takes the frame count before the pattern, the reverse of this function's
            // own parameters. Both are uint32_t, so the compiler wouldn't notice a swap.
            status = qvtl_diag_fwping(h, frame_count, pattern, &result);
            AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_fwping - qvtStatus = %d", status);
        }
        if (status != QVT_STATUS_OK) {
            agtDiagSetText(pDiagInfo, statusText(status));
            return status;
        }
        agtDiagSetText(pDiagInfo, "diag pciloopback is successful");
        if (pPciInfo != nullptr)
            pPciInfo->status[0] = static_cast<int>(result.status);
        AGT_LOG(AGT_LOG_DEBUG, "hba_pciLoopbackTest END");
        return 0;
    } catch (...) {
        logCaught("hba_pciLoopbackTest");
        return 1;
    }
}

// Writes no text; the caller has only the return value, which is the library's status unchanged
// once the adapter is found.
int hba_beaconTest(const std::string &hba_wwn, bool beaconOn, uint32_t duration)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_beaconTest BEGIN");
    try {
        AgtInventoryReadGuard inventory;
        qvtl_t *h = get_qvtl_handler_by_awwn(agtDiagIndex(hba_wwn).c_str());
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_beaconTest");
            return 1;
        }
        qvt_status_t status = qvtl_diag_beacon_lport(h, beaconOn ? QVT_TRUE : QVT_FALSE, duration);
        AGT_LOG(AGT_LOG_DEBUG, "hba_beaconTest END");
        return status;
    } catch (...) {
        logCaught("hba_beaconTest");
        return 1;
    }
}

int hba_ledTest(const std::string &port_wwn, uint8_t bitmap, uint8_t command, uint8_t color,
                uint16_t frequency)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_ledTest BEGIN");
    try {
        qvt_diag_ledtest_t led = {};
        // Decoded before the guard and the lookup, so an unknown command is refused without
        // reaching the adapter. Commands 2 and 3 give the same request: command 2 with color 5 and
        // frequency 10 becomes cmd 3, color 1, freq 10.
        switch (command) {
        // Off needs nothing set here: cmd, color and freq are already 0 from the initialiser.
        case 0:
            break;
        case 1:
            led.cmd = 1;
            led.color = color != 0 ? 1 : 0;
            break;
        case 2:
        case 3:
            led.cmd = 3;
            led.color = color != 0 ? 1 : 0;
            led.freq = frequency;
            break;
        default:
            AGT_LOG(AGT_LOG_ERROR, "hba_ledTest: command %d is not known", command);
            return 1;
        }
        // Set for every accepted command, off included, since the bitmap says which LEDs the
        // command applies to.
        led.led = bitmap;
        AgtInventoryReadGuard inventory;
        qvtl_t *h = get_qvtl_handler_by_pwwn(agtDiagIndex(port_wwn).c_str());
        if (h == nullptr) {
            AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_ledTest");
            return 1;
        }
        qvt_status_t status = qvtl_diag_led_test(h, &led);
        AGT_LOG(AGT_LOG_DEBUG, "hba_ledTest END");
        return status;
    } catch (...) {
        logCaught("hba_ledTest");
        return 1;
    }
}

uint64_t wwn_string_to_uint64(std::string &wwn)
{
    // The colons must go first because the hexadecimal read stops at the first other character.
    // "10:00:00:05:1e:00:00:01" becomes "100000051e000001" and gives 0x100000051e000001; with the
    // colons left in, the result would be 0x10. The caller's string stays changed.
    EraseChar(wwn, ':');
    return convert_from_hex_string<uint64_t>(wwn);
}
