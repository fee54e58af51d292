// D-port: the port's diagnostic mode, the start of a test and the wait for
// its end, and the reading of its latest result.
#include <cstdio>
#include <cstring>

#include "AgtLibDiag.h"
#include "AgtLibDiagIndex.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPortRef.h"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_platform.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// The reads of a running test, one a second: a test that has not ended
// after these many is given up.
const int kDportMaxReads = 300;

// Sub-tests in the order the adapter reports them.
enum DportSubtest {
    // These values index the adapter's subtest array directly, so the numbers must follow its
    // order; changing one would put a result under the wrong test's name.
    kElectricLoopback = 0,
    kOpticalLoopback = 1,
    kReverseOpticalLoopback = 2,
    kLinkTraffic = 3,
};

std::string statusText(qvt_status_t status)
{
    return qvtl_status_to_string(status);
}

// Before the whole test is over, only the raw start time and the placeholder "--" are written.
// start_date then stays empty, because hba_getDportTestResult clears the record first.
void fillSubtest(hbaDportSubTestInfo_t &out, const qvt_diag_dport_subtest_result_t &in, bool final)
{
    out.start_time = in.start_time;
    if (!final) {
        agtCopyText(out.status, "--");
        return;
    }
    agtCopyText(out.status, qvtl_diag_dport_test_status_to_string(in.status));
    qvtl_get_time_string(in.start_time, out.start_date, sizeof out.start_date);
}

// Translates the adapter's numeric result into the texts and figures of the caller's record. The
// status text written here is also what hba_dPortTest compares to decide whether to go on waiting.
void fillResult(hbaDportTestInfo_t &out, const qvt_diag_dport_result_t &in)
{
    out.rp_wwn = in.rp_pwwn;
    qvtl_get_time_string(in.start_time, out.start_time, sizeof out.start_time);
    qvtl_get_time_string(in.end_time, out.end_time, sizeof out.end_time);
    agtCopyText(out.status, qvtl_diag_dport_test_status_to_string(in.status));
    agtCopyText(out.mode, qvtl_diag_dport_test_opmode_to_string(in.mode));
    out.roundtrip_latency = in.roundtrip_latency;
    out.est_cable_distance = in.est_cable_distance;
    out.buffers_required = in.buffer_required;
    // A failed test counts as ended just like a completed one, so its sub-tests show their own
    // verdicts. In any other state all four show "--".
    const bool final = in.status == DPORT_TEST_ST_FINAL || in.status == DPORT_TEST_ST_FAIL;
    fillSubtest(out.electricLBTestInfo, in.subtest[kElectricLoopback], final);
    fillSubtest(out.opticalLBTestInfo, in.subtest[kOpticalLoopback], final);
    fillSubtest(out.reverseOpticalLBTestInfo, in.subtest[kReverseOpticalLoopback], final);
    fillSubtest(out.linkTrafficTestInfo, in.subtest[kLinkTraffic], final);
}

}  // namespace

// Switches the diagnostic mode on or off. output receives the status text on success as well as on
// failure, so it is no sign of an error by itself. The return value is the library's status, or 1
// for an unknown port or an exception.
int hba_dPortEnable(const std::string &port_wwn, bool state, std::string &output)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_dPortEnable BEGIN");
    try {
        AgtPortRef port(AgtPortBy::Wwn, agtDiagIndex(port_wwn));
        qvtl_t *h = port.handle();
        if (h == nullptr) {
            output = "Port Not found. qvtHandle is NULL";
            AGT_LOG(AGT_LOG_ERROR, "%s", output.c_str());
            return 1;
        }
        qvt_status_t status = state ? qvtl_diag_dport_enable(h, 0, 0) : qvtl_diag_dport_disable(h);
        if (status != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "Setting the dport status is failed %d - %s", status,
                    qvtl_status_to_string(status));
        output = statusText(status);
        AGT_LOG(AGT_LOG_DEBUG, "Return qvtStatus. hba_dPortEnable END");
        return status;
    } catch (...) {
        // Assigning the text can itself throw when memory runs out; the inner try keeps that from
        // leaving the function, which still returns 1.
        try {
            output = "Unexpected error";
        } catch (...) {
        }
        return 1;
    }
}

// Reads the latest result once, without waiting. It serves callers directly and is also the
// polling step of hba_dPortTest. When the query fails, the caller's record is left unchanged and
// only the diagnostic text explains why.
int hba_getDportTestResult(const std::string &port_wwn, hbaDportTestInfo_t *pDportTestInfo,
                           hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_getDportTestResult BEGIN");
    if (pDportTestInfo == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    try {
        // Keeps at most the first 24 characters; a shorter index passes whole, since substr from
        // position 0 cannot throw.
        const std::string index = agtDiagIndex(port_wwn).substr(0, 24);
        qvt_diag_dport_result_t result = {};
        agtDiagSetText(pDiagInfo, "");
        // Starting from a failure sends an unknown port down the same error path as a failed
        // query, with no separate return.
        qvt_status_t status = QVT_STATUS_FAILED;
        {
            // The inner block ends the port reference as soon as the query is done, before the
            // texts are built.
            AgtPortRef port(AgtPortBy::Wwn, index.c_str());
            qvtl_t *h = port.handle();
            if (h == nullptr)
                AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_getDportTestResult");
            else
                status = qvtl_diag_dport_get_info(h, &result);
        }
        if (status != QVT_STATUS_OK) {
            std::string text =
                status == QVT_STATUS_DPORT_DISABLED
                    ? std::string("D-port mode is not enabled")
                    : "Unable to fetch Dport test results. Reason: " + statusText(status);
            AGT_LOG(AGT_LOG_ERROR, "%s", text.c_str());
            agtDiagSetText(pDiagInfo, text);
            return status;
        }
        *pDportTestInfo = {};
        fillResult(*pDportTestInfo, result);
        agtDiagSetText(pDiagInfo, "DPort test result fetched successfully");
        AGT_LOG(AGT_LOG_TRACE, "DPort test result fetched successfully");
        return 0;
    } catch (...) {
        agtDiagSetText(pDiagInfo, "Unable to fetch Dport test results. Reason: Unexpected error");
        return 1;
    }
}

// Starts the test and then blocks the caller until it ends, fails to be read or runs out of reads.
// The record is refilled by every successful read, so on return it holds the last state seen.
int hba_dPortTest(const std::string &port_wwn, uint32_t pattern, uint32_t frame_count,
                  hbaDportTestInfo_t *pDportTestResult, hbaFcDiagInfo_t *pDiagInfo)
{
    AGT_LOG(AGT_LOG_DEBUG, "hba_dPortTest BEGIN");
    if (pDportTestResult == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    try {
        agtDiagSetText(pDiagInfo, "");
        qvt_status_t status = QVT_STATUS_FAILED;
        {
            // This reference covers the start request only. Each later read takes its own, so none
            // is held by this function during the one-second waits, and a port that disappears
            // meanwhile ends the loop with an error from the read.
            AgtPortRef port(AgtPortBy::Wwn, agtDiagIndex(port_wwn));
            qvtl_t *h = port.handle();
            if (h == nullptr)
                AGT_LOG(AGT_LOG_ERROR, "qvtHandle is NULL - hba_dPortTest");
            else
                status = qvtl_diag_dport_start(h, pattern, frame_count);
        }
        AGT_LOG(AGT_LOG_TRACE, "after qvtl_diag_dport_start - qvtStatus = %d", status);
        if (status != QVT_STATUS_OK) {
            std::string text = status == QVT_STATUS_DPORT_DISABLED
                                   ? std::string("D-port mode is not enabled")
                                   : "DPort test failed. Reason: " + statusText(status);
            AGT_LOG(AGT_LOG_ERROR, "%s", text.c_str());
            agtDiagSetText(pDiagInfo, text);
            return status;
        }
        // The test runs in the adapter: read its result about once a second
        // until it leaves "In progress", within a bound of some minutes.
        for (int read = 0; read < kDportMaxReads; ++read) {
            // The first read follows the start at once. The full 300 reads therefore contain 299
            // waits of one second, plus the time the reads themselves take.
            if (read > 0)
                qvtl_pf_sleep(1);
            int rc = hba_getDportTestResult(port_wwn, pDportTestResult, pDiagInfo);
            // The reader has already put its reason into the diagnostic text, so it is passed on
            // without being overwritten.
            if (rc != 0) {
                AGT_LOG(AGT_LOG_WARN, "hba_getDportTestResult returned error. ret : %d", rc);
                return rc;
            }
            // The decision rests on the wording that fillResult copied from the library. If those
            // texts or the size of the status field change, the comparisons below must change with
            // them.
            const std::string verdict = agtFieldText(pDportTestResult->status);
            // A test that ran and failed also returns 0: the return value says that the test
            // ended, and the verdict is in the record.
            if (verdict == "Passed" || verdict == "Failed") {
                AGT_LOG(AGT_LOG_TRACE, "%s", pDiagInfo != nullptr ? pDiagInfo->output : "");
                return 0;
            }
            // Only "In progress" leads to another read. Any other text, an empty one included,
            // ends the wait with QVT_STATUS_ABORTED.
            if (verdict != "In progress") {
                const std::string text = "DPort test ended with status " + verdict;
                AGT_LOG(AGT_LOG_ERROR, "%s", text.c_str());
                agtDiagSetText(pDiagInfo, text);
                return QVT_STATUS_ABORTED;
            }
        }
        char text[96];
        snprintf(text, sizeof text, "DPort test did not end within %d seconds", kDportMaxReads);
        AGT_LOG(AGT_LOG_ERROR, "%s", text);
        agtDiagSetText(pDiagInfo, text);
        // The record still holds the last "In progress" result here. This function only stops
        // waiting; it sends the adapter no request to stop the test.
        return QVT_STATUS_ETIMER;
    } catch (...) {
        agtDiagSetText(pDiagInfo, "DPort test failed. Reason: Unexpected error");
        return 1;
    }
}
