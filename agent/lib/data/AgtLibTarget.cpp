// Remote ports of a logical port, the target behind one of them with its
// LUNs, and the properties of the initiator-target nexus.
#include "AgtLibPortRef.h"
#include "AgtLibTarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "FixedText.h"
#include "qvtl_lport.h"
#include "qvtl_scsi.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

constexpr uint32_t kSenseSize = 18;
constexpr uint32_t kInquirySize = 36;
// The number of name slots in the buffer that fillOsDeviceName clears and fills. With 64 bytes per
// slot it takes 512 * 64 = 32768 bytes, so the allocation must use the same two constants.
constexpr uint32_t kMaxOsNames = 512;
constexpr size_t kOsNameSlot = 64;
constexpr uint32_t kShownOsNames = 10;

// The parse result is ignored, and the preset 0 keeps the return value defined if nothing is
// stored.
wwn_t wwnOf(const std::string &text)
{
    wwn_t wwn = 0;
    get_qvtl_wwn_from_str(text.c_str(), &wwn);
    return wwn;
}

std::string wwnText(wwn_t wwn)
{
    char buf[24];
    wwn_to_str(wwn, buf, sizeof buf);
    return buf;
}

// The text of a remote-port state; empty for the states without one.
const char *rportStateText(uint32_t state)
{
    // Covers fewer states than getRportState: a port in QVT_RPORT_LOGO, for example, has the
    // number 9 there but an empty text here.
    switch (state) {
    case QVT_RPORT_UNINIT:
        return "UNINITIALIZED";
    case QVT_RPORT_OFFLINE:
        return "OFFLINE";
    case QVT_RPORT_PLOGI:
        return "PLOGI";
    case QVT_RPORT_ONLINE:
        return "ONLINE";
    default:
        return "";
    }
}

const char *qosPriorityText(uint8_t priority)
{
    switch (priority) {
    case 1:
        return "High";
    case 2:
        return "Medium";
    case 3:
        return "Low";
    default:
        return "Unknown";
    }
}

// The remote-port fields of *info from the driver's record.
void fillRportFields(const qvt_rport_attr_t &attr, hbaTargetInfo_t *info)
{
    // The state is stored in three forms: a text, the driver's own number and the number from
    // getRportState. All are taken from the same record, so they agree with one another.
    hba_copyPortAttrib(attr, info->PortAttr);
    agtCopyText(info->State, rportStateText(attr.state));
    info->stateValue = static_cast<int32_t>(attr.state);
    info->stateMofValue = getRportState(static_cast<int>(attr.state));
    agtCopyText(info->QosPriority, qosPriorityText(attr.qos_attr.qos_priority));
    info->QosFlowId = attr.qos_attr.qos_flow_id;
    info->CurrentSpeed = attr.curr_speed;
    agtCopyText(info->TRLEnforced, attr.trl_enforced ? "Yes" : "No");
}

// The entries of a REPORT LUNS response of `size` bytes: as many as its
// list length says, but never more than the response holds.
uint32_t reportedLunCount(const uint8_t *resp, uint32_t size)
{
    // Also guards the subtraction below, which would wrap to a huge count for a size under 8.
    if (resp == nullptr || size < 8)
        return 0;
    const uint32_t listLength =
        (uint32_t{resp[0]} << 24) | (uint32_t{resp[1]} << 16) | (uint32_t{resp[2]} << 8) | resp[3];
    // Entries are 8 bytes long and follow an 8-byte header. A list length of 32 promises 4
    // entries, but a response of 24 bytes has room for (24 - 8) / 8 = 2, so 2 is returned.
    const uint32_t count = listLength >> 3;
    const uint32_t room = (size - 8) / 8;
    return count < room ? count : room;
}

// Joins the device names of one LUN into `out`, as the console shows them:
// each name cut to 63 characters, "," between them, " ... " after the tenth.
void joinOsNames(const char *names, uint32_t count, char (&out)[512])
{
    std::string joined;
    for (uint32_t i = 0; i < count && i < kMaxOsNames; ++i) {
        // Reading at most 63 of a slot's 64 bytes keeps a name without a terminator from running
        // into the next slot.
        std::string name = agtFieldText(names + i * kOsNameSlot, kOsNameSlot - 1);
        // The comma depends on the full count, not on the ten that are shown, so with 12 names the
        // tenth also gets one before the " ... ".
        if (i + 1 < count)
            name += ",";
        joined += name;
        if (i == kShownOsNames - 1) {
            joined += " ... ";
            AGT_LOG(AGT_LOG_TRACE, "More than 8 OS Device Names avilable");
            break;
        }
    }
    agtCopyText(out, joined);
}

// The operating system's device names of one LUN of the target at
// (host, bus, target); leaves OsDeviceName empty when none can be read.
void fillOsDeviceName(const hbaTargetInfo_t &target, char *nameBuf, hbaLunInfo_t &lun)
{
    // The buffer is shared by all LUNs of a target, and clearing it keeps the previous LUN's names
    // out of this one. It must have the full kMaxOsNames * kOsNameSlot bytes.
    memset(nameBuf, 0, kMaxOsNames * kOsNameSlot);
    const uint32_t lunNumber = getLunNumberRepresentation(lun.LunId.dword[0]);
    // Gives the room in slots on entry and is read afterwards as the number of names found.
    uint32_t count = kMaxOsNames;
    // A separate variable is needed because the library takes the address of the pointer. The
    // names are then read from nameBuf itself.
    char *names = nameBuf;
    const int st =
        qvtl_get_osname(target.host, target.busNumber, target.targetId, lunNumber, &names, &count);
    if (st != 0) {
        AGT_LOG(AGT_LOG_TRACE, "Error in getting OS Device name of LUN - status :%d", st);
        return;
    }
    joinOsNames(nameBuf, count, lun.OsDeviceName);
}

// The details of each LUN of a REPORT LUNS response, in list order.
void collectLuns(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id, const uint8_t *resp,
                 uint32_t count, const hbaTargetInfo_t *target, char *nameBuf,
                 std::list<std::string> &resultLog, std::vector<hbaLunInfo_t> &luns)
{
    // The count must come from reportedLunCount for this same response, since the loop does no
    // range check of its own. With a count of 0, resp is not touched and may be null.
    luns.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        hbaLunInfo_t lun{};
        // Entry i starts at byte 8 + 8 * i, so the third one is at byte 24. The id must be in
        // place before hba_getLunInfo, which addresses its commands with it.
        memcpy(lun.LunId.byte, resp + 8 + 8 * size_t{i}, sizeof lun.LunId.byte);
        // The result is not looked at: a LUN whose queries failed is still listed, with its id and
        // whatever could be read.
        hba_getLunInfo(qvtl, lpwwn, rpwwn, vf_id, resultLog, &lun);
        if (target != nullptr && nameBuf != nullptr)
            fillOsDeviceName(*target, nameBuf, lun);
        luns.push_back(lun);
    }
}

}  // namespace

// Folds the driver's states into fewer numbers, so PLOGI and ADISC both give 8. A state without a
// case, such as QVT_RPORT_UNINIT, gives 0.
int getRportState(int state)
{
    switch (state) {
    case QVT_RPORT_OFFLINE:
    case QVT_RPORT_NSDISC:
        return 10;
    case QVT_RPORT_PLOGI:
    case QVT_RPORT_PLOGI_RETRY:
    case QVT_RPORT_NSQUERY:
    case QVT_RPORT_ADISC:
        return 8;
    case QVT_RPORT_ONLINE:
        return 11;
    case QVT_RPORT_LOGO:
    case QVT_RPORT_LOGORCV:
        return 9;
    default:
        return 0;
    }
}

// Sets only the fields that the driver's record supplies. The others keep their values, so the
// caller should pass a cleared structure.
void hba_copyPortAttrib(const qvt_rport_attr_t &attr, HBA_PORTATTRIBUTES &out)
{
    // The WWNs are copied byte for byte, which keeps the order they have in memory.
    memcpy(out.NodeWWN.wwn, &attr.nwwn, sizeof out.NodeWWN.wwn);
    memcpy(out.PortWWN.wwn, &attr.pwwn, sizeof out.PortWWN.wwn);
    out.PortFcId = attr.pid;
    out.PortSupportedClassofService = attr.cos_supported;
    agtCopyBounded(out.PortSymbolicName, sizeof out.PortSymbolicName, attr.symname.symname,
                   sizeof attr.symname.symname);
    out.PortMaxFrameSize = attr.df_sz;
}

void print_pwwn(wwn_t wwn)
{
    // Prints the bytes in memory order, with no conversion for the host. The text takes 8 * 2
    // digits and 7 colons, 23 characters, and fits the 32-byte buffer.
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&wwn);
    char text[32];
    snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3],
             b[4], b[5], b[6], b[7]);
    printf("%s\n", text);
    AGT_LOG(AGT_LOG_TRACE, "%s", text);
}

// Appends the WWNs to rports without clearing it, so a caller that wants just this port's list
// must pass an empty one. The result is 1 when the port is not found or the count is out of range,
// else the library's status.
int hba_getAllRports(const std::string &pwwn, const std::string &lpwwn, uint16_t vf_id,
                     std::list<std::string> &rports)
{
    AGT_LOG(AGT_LOG_TRACE, "Inside hba_getAllRPorts : PWWN: %s LPORTWWN: %s VF: %d", pwwn.c_str(),
            lpwwn.c_str(), vf_id);
    AgtPortRef port(AgtPortBy::Wwn, pwwn.c_str());
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Could not get QVTL HANDLE- returned error from hba_getAllRPorts.");
        return 1;
    }
    std::vector<wwn_t> list(kAgtMaxRports);
    // Tells the library how many entries the list can take, and holds the number of remote ports
    // after the call.
    int count = kAgtMaxRports;
    const qvt_status_t st = qvtl_lport_get_rports(qvtl, vf_id, wwnOf(lpwwn), list.data(), &count);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_TRACE, "Returned error from hba_getAllRPorts.");
        return st;
    }
    // The library copies at most the room given; a count above it would
    // have the walk read past the list.
    if (count < 0 || count > kAgtMaxRports) {
        AGT_LOG(AGT_LOG_TRACE, "Insufficient memory. nrport > QVT_MAX_RPORTS.");
        return 1;
    }
    for (int i = 0; i < count; ++i)
        rports.push_back(wwnText(list[static_cast<size_t>(i)]));
    AGT_LOG(AGT_LOG_TRACE, "Returned Success from hba_getAllRPorts.");
    return 0;
}

// Asks LUN 0 for the texts and device type that stand for the whole target, then looks up its SCSI
// address. info must not be null. An error result means that the inquiry failed and *info was left
// untouched.
int hba_getTargetAttributes(qvtl_t *qvtl, wwn_t lpwwn, wwn_t rpwwn, uint16_t vf_id,
                            hbaTargetInfo_t *info)
{
    uint8_t inquiry[kInquirySize];
    uint8_t sense[kSenseSize];
    uint32_t senseSize = sizeof sense;
    uint8_t scsiStatus = 0;
    const int rc = hba_SendSCSIInquiry(qvtl, lpwwn, rpwwn, vf_id, 0, 0, 0, inquiry, sizeof inquiry,
                                       &scsiStatus, sense, &senseSize);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_TRACE, "hba_SendSCSIInquiry returned error from hba_getTargetAttributes");
        return rc;
    }
    agtCopyBounded(info->VendorId, sizeof info->VendorId, inquiry + 8, 8);
    agtCopyBounded(info->ProductId, sizeof info->ProductId, inquiry + 16, 16);
    agtCopyBounded(info->ProductRevisionLevel, sizeof info->ProductRevisionLevel, inquiry + 32, 4);
    agt_get_device_name(inquiry[0] & 0x1F, info->DeviceType, sizeof info->DeviceType);

    // Locals receive the address, so a failed lookup cannot leave a partial one in *info.
    uint32_t host = 0, bus = 0, target = 0;
    const qvt_status_t st =
        qvtl_rport_get_scsi_address(qvtl, vf_id, lpwwn, rpwwn, &host, &bus, &target);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_rport_get_scsi_address failed. retVal = %d", st);
        // A missing address is not an error for the caller, since the inquiry data is still good.
        // Host, bus and target id then keep the values they came with.
        return 0;
    }
    info->host = host;
    info->busNumber = bus;
    info->targetId = target;
    return 0;
}

// Once the remote port's attributes are read, the result is 0 whatever happens next. Later
// failures go into resultLog, so a caller has to look there to tell an empty LUN list from one
// that could not be fetched.
int hba_getRportAttrWithLuns(const std::string &pwwn, const std::string &lpwwn,
                             const std::string &rpwwn, uint16_t vf_id, hbaTargetInfo_t *info,
                             std::vector<hbaLunInfo_t> &luns, std::list<std::string> &resultLog)
{
    AGT_LOG(AGT_LOG_TRACE,
            "Inside hba_getRportAttrWithLuns : PWWN: %s LPORTWWN: %s RPORTWWN: %s VF: %d",
            pwwn.c_str(), lpwwn.c_str(), rpwwn.c_str(), vf_id);
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_TRACE, "Invalid Argument. rPortAttr Pointer NULL");
        return 1;
    }
    // The outputs are reset before the port lookup, so an error return does not leave data from an
    // earlier call behind.
    luns.clear();
    resultLog.clear();
    *info = hbaTargetInfo_t{};
    AgtPortRef port(AgtPortBy::Wwn, pwwn.c_str());
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_DEBUG, "Could not get QVTL HANDLE \n");
        return 1;
    }
    const wwn_t lp = wwnOf(lpwwn);
    const wwn_t rp = wwnOf(rpwwn);

    qvt_rport_attr_t attr{};
    const qvt_status_t st = qvtl_rport_get_attr(qvtl, vf_id, lp, rp, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_TRACE, "Returned error from hba_getRportAttrWithLuns.");
        return st;
    }
    // An online port without a symbolic name gets a second lookup. Its result is ignored because
    // the name is optional, and it must come before fillRportFields, which copies the name out of
    // attr.
    if (attr.symname.symname[0] == '\0' && attr.state == QVT_RPORT_ONLINE)
        qvtl_get_rport_symname(qvtl, vf_id, attr.pid, lp, rp, &attr.symname);
    fillRportFields(attr, info);

    // An initiator has no LUNs to ask for, so its port fields alone are the complete answer.
    if (attr.scsi_function != QVT_RPORT_TARGET) {
        AGT_LOG(AGT_LOG_TRACE, "Rport = %s  is a remote initiator.", rpwwn.c_str());
        return 0;
    }
    // Set ahead of the inquiry, so that a target which does not answer is still reported as a
    // target.
    info->isTarget = 1;
    if (hba_getTargetAttributes(qvtl, lp, rp, vf_id, info) != 0) {
        resultLog.push_back("Failed to fetch the target attributes for Rport = " + rpwwn +
                            ". Lun details cannot be queried.");
        return 0;
    }

    uint8_t *resp = nullptr;
    uint32_t respSize = 0;
    uint8_t sense[kSenseSize];
    uint32_t senseSize = sizeof sense;
    uint8_t scsiStatus = 0;
    const int rc =
        hba_SendReportLUN(qvtl, lp, rp, vf_id, &resp, &respSize, &scsiStatus, sense, &senseSize);
    // Takes the buffer over before rc is checked, so it is freed on the error path as well. It
    // needs free, not delete, because the library hands out a plain C allocation.
    std::unique_ptr<uint8_t, decltype(&free)> owned(resp, &free);
    if (rc != 0) {
        resultLog.push_back("Failed while Report LUN query for Rport = " + rpwwn +
                            ". Lun details cannot be queried.");
        AGT_LOG(AGT_LOG_TRACE,
                "REPORT LUNS FAILED. Returned QVT_STATUS_OK for GUI to retain rport info.");
        return 0;
    }
    const uint32_t count = reportedLunCount(resp, respSize);
    std::unique_ptr<char[]> nameBuf;
    // One buffer serves all LUNs and is left out when there are none. If the allocation fails,
    // nameBuf stays null and collectLuns lists the LUNs without their device names.
    if (count != 0) {
        nameBuf.reset(new (std::nothrow) char[kMaxOsNames * kOsNameSlot]);
        if (!nameBuf)
            AGT_LOG(AGT_LOG_ERROR, "Unable to allocate memory for *buf[512].");
    }
    collectLuns(qvtl, lp, rp, vf_id, resp, count, info, nameBuf.get(), resultLog, luns);
    return 0;
}

// Fetches the LUN details alone, without the remote port's attributes. Unlike
// hba_getRportAttrWithLuns, it returns a failed REPORT LUNS as an error.
int hba_getLunAttributes(const std::string &pwwn, const std::string &lpwwn,
                         const std::string &rpwwn, uint16_t vf_id, std::vector<hbaLunInfo_t> &luns)
{
    AgtPortRef port(AgtPortBy::Wwn, pwwn.c_str());
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Error: Could not get QVTL HANDLE");
        return 1;
    }
    const wwn_t lp = wwnOf(lpwwn);
    const wwn_t rp = wwnOf(rpwwn);
    uint8_t *resp = nullptr;
    uint32_t respSize = 0;
    uint8_t sense[kSenseSize];
    uint32_t senseSize = sizeof sense;
    uint8_t scsiStatus = 0;
    const int rc =
        hba_SendReportLUN(qvtl, lp, rp, vf_id, &resp, &respSize, &scsiStatus, sense, &senseSize);
    std::unique_ptr<uint8_t, decltype(&free)> owned(resp, &free);
    if (rc != 0) {
        AGT_LOG(AGT_LOG_ERROR, "REPORT LUNS FAILED.  ERROR: %d ", rc);
        return rc;
    }
    const uint32_t count = reportedLunCount(resp, respSize);
    AGT_LOG(AGT_LOG_INFO, "Rport WWN: %s Number Luns: %d", rpwwn.c_str(), static_cast<int>(count));
    // Cleared only after REPORT LUNS has succeeded, so on an error the caller's list is unchanged.
    luns.clear();
    // collectLuns needs somewhere to put its failure texts. This function has no log to return, so
    // they are discarded.
    std::list<std::string> dropped;
    // The null target and buffer switch off the device name lookup, which needs a SCSI address
    // that is not fetched here.
    collectLuns(qvtl, lp, rp, vf_id, resp, count, nullptr, nullptr, dropped, luns);
    return 0;
}

// Reads the state and the negotiated options between the local port and one remote port. *info is
// written only after the library call succeeds, so on an error it keeps its earlier contents.
int hba_getFcpimProperties(const std::string &pwwn, const std::string &lpwwn,
                           const std::string &rpwwn, uint16_t vf_id, hbaFcpimInfo_t *info)
{
    if (info == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Return error. invalid hba_getFcpimProperties pFcpimInfo pointer.");
        return 1;
    }
    AgtPortRef port(AgtPortBy::Wwn, pwwn.c_str());
    qvtl_t *qvtl = port.handle();
    if (qvtl == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Return error. Could not get QVTL HANDLE ");
        return 1;
    }
    qvt_itnim_attr_t attr{};
    const qvt_status_t st = qvtl_itnim_get_attr(qvtl, vf_id, wwnOf(lpwwn), wwnOf(rpwwn), &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_itnim_get_attr failed with code %d - %s", st,
                qvtl_status_to_string(st));
        return st;
    }
    // The state is stored as the library's name for it, while the other fields are taken over as
    // numbers.
    agtCopyText(info->state, qvtl_itnim_state_to_string(attr.state));
    info->confCompSupport = attr.conf_comp;
    info->recSupport = attr.rec_support;
    info->retry = attr.retry;
    info->taskRetryId = attr.task_retry_id;
    return 0;
}
