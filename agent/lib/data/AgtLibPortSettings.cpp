// The port setters. Each flagged property is one adapter command; a failure
// is recorded and the next property is still applied.
#include "AgtLibPortRef.h"
#include "AgtLibPortSettings.h"

#include <cstring>

#include "AgtLibCommon.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibResult.h"
#include "FixedText.h"
#include "qvtl_bios.h"
#include "qvtl_debug.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_fcdiag.h"
#include "qvtl_fcpim.h"
#include "qvtl_ioc.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"
#include "qvtl_port_ioc.h"
#include "qvtl_qos.h"
#include "qvtl_status.h"

namespace {

// Sends console settings to the driver for a physical port or a PCI function, and also sets
// aliases and clears the port log. Each entry point checks its input, resolves a handle, and only
// then issues commands. In the port setter the flag bytes decide which commands run, and a failure
// list shared with the helpers gathers texts and the pending result. That setter reports its last
// failure, while the PCI function setter reports its first and lists no texts. The boot
// configuration is built separately from its sending.
const uint16_t kDefaultMaxFrameSize = 2112;

// `byte` picks one of the four flag bytes and `mask` the bit within it, so a mask means nothing
// without its byte. The throttle flag, for example, counts only in byte 3.
bool flagged(const char (&valid)[4], int byte, uint8_t mask)
{
    return (static_cast<uint8_t>(valid[byte]) & mask) != 0;
}

// Collects the failures of the port setter: each one lists its name and
// status text and becomes the pending result.
class FailureList {
public:
    // Keeps a reference to the caller's list, which must outlive this object. Texts already in the
    // list stay there.
    explicit FailureList(std::list<std::string> &errors) : errors_(errors) {}
    void note(const char *name, qvt_status_t st)
    {
        // Success returns early, so a later property that works cannot wipe out an earlier
        // failure.
        if (st == QVT_STATUS_OK)
            return;
        add(name, agtStatusText(st), st);
    }
    // Also used directly for failures that have no driver status, such as a missing adapter. The
    // newest result replaces the previous one: failures 5 and then 7 leave 7 pending, with both
    // texts listed.
    void add(const char *name, const char *text, int result)
    {
        errors_.push_back(std::string(name) + text);
        result_ = result;
    }
    int result() const { return result_; }

private:
    std::list<std::string> &errors_;
    int result_ = AGT_LIB_OK;
};

// The console's 0 stands for automatic; other values are passed on as driver speeds.
qvt_port_speed_t driverSpeed(uint32_t speed)
{
    return static_cast<qvt_port_speed_t>(speed == 0 ? QVT_PORT_SPEED_AUTO : speed);
}

// Step 23: the personality goes to the first IOC of port 0 of the adapter.
void applyPortMode(qvtl_t *h, const hbaExtPortAttributes_t &ext, FailureList &failures)
{
    qvtl_adapter_t *adapter = qvtl_adapter_get_by_idx(qvtl_ioc_get_adapter_id(h));
    // The three lookups depend on each other, so the first one that finds nothing ends the step.
    // Each adds its own text with result 1, since no driver status exists at that point.
    if (adapter == nullptr) {
        failures.add("portMode:", " Adapter not found", 1);
        return;
    }
    qvtl_port_t *port0 = qvtl_adapter_get_port(adapter, 0);
    if (port0 == nullptr) {
        failures.add("portMode:", " Port-0 not found", 1);
        return;
    }
    qvtl_t *ioc = qvtl_port_get_first_ioc(port0);
    if (ioc == nullptr) {
        failures.add("portMode:", " Port not found", 1);
        return;
    }
    qvt_port_cfg_mode_t mode{};
    mode.mode = getPortModeFromText(ext.portMode);
    // The command goes through port 0's IOC but carries the port id of `h`, so the port being
    // configured is still the one the caller named.
    failures.note(
        "portMode:",
        qvtl_port_cfg_mode(ioc, &mode, static_cast<int>(qvtl_ioc_get_port_id(h)), QVT_FALSE));
    AGT_LOG(AGT_LOG_TRACE, "Port Mode is updated.");
}

void applyBeacons(qvtl_t *h, const hbaExtPortAttributes_t &ext, FailureList &failures)
{
    if (flagged(ext.valid, 0, PORT_VALID_LINK_BEACON)) {
        link_e2e_beacon_param_t param{};
        param.beacon_type = 2;
        param.beacon_frequency = 3;
        uint8_t rsp[12] = {};
        // Tells the command how large the reply buffer is, 12 bytes. The reply itself is not
        // examined; only the status counts.
        uint32_t rspSize = sizeof rsp;
        failures.note("linkBeaconState:",
                      qvtl_fcdiag_beacon_swport(h, ext.linkBeaconState ? QVT_TRUE : QVT_FALSE,
                                                param, rsp, &rspSize));
    }
    // Independent of the link beacon above: both may be flagged in one call, and the duration
    // applies to this one alone.
    if (flagged(ext.valid, 0, PORT_VALID_BEACON))
        failures.note("beaconState:", qvtl_diag_beacon_lport(
                                          h, ext.beaconing ? QVT_TRUE : QVT_FALSE, ext.duration));
}

}  // namespace

const char *agtStatusText(int status)
{
    const char *text = qvtl_status_to_string(static_cast<qvt_status_t>(status));
    // Callers append the result to a std::string, which must not be given a null pointer, so a
    // status without text becomes an empty one.
    return text != nullptr ? text : "";
}

// Starts from a zeroed record, so whatever is not set here, including unused LUN slots, is sent as
// zero.
qvt_boot_cfg_t agtBootConfigFromRecord(const bosCfg_t &bos)
{
    qvt_boot_cfg_t cfg{};
    cfg.version = QVT_BOOT_CFG_VERSION;
    cfg.enable = bos.bosEnable ? 1 : 0;
    // The int cast gives both arms of the choice one type before the value is narrowed to 8 bits.
    cfg.speed = static_cast<uint8_t>(bos.bosSpeed == 0 ? int(QVT_PORT_SPEED_AUTO) : bos.bosSpeed);
    cfg.topology = static_cast<uint8_t>(bos.bosTopology);
    cfg.bootup_delay = static_cast<uint8_t>(bos.bootUpDelay);
    cfg.bootopt = static_cast<uint8_t>(getDriverBootOption(bos.bosOption));
    // Tests the console's number, not the driver's: console option 2 has just been stored as
    // driver option 1. With other options the LUN list is ignored and nbluns stays 0.
    if (bos.bosOption == 2) {
        uint32_t n = 0;
        for (const bosBootLun_t &entry : bos.bosBootLun) {
            // Stops before writing past the fixed blun array. With six entries in the list, the
            // first four are sent.
            if (n == QVT_BOOT_MAX_BLUNS)
                break;
            wwn_t pwwn = 0;  // the record is packed to 4 bytes
            get_qvtl_wwn_from_str(entry.rwwn_str, &pwwn);
            cfg.blun[n].pwwn = pwwn;
            // Converted in an aligned local and then copied bytewise, for the same packing reason
            // as the WWN.
            uint64_t lun = 0;
            convertStringToLun(entry.lun, sizeof entry.lun, &lun);
            memcpy(&cfg.blun[n].lun, &lun, sizeof lun);
            ++n;
        }
        // Equals the number of slots filled from the front, so an empty list gives 0.
        cfg.nbluns = n;
    }
    return cfg;
}

// Commands run one at a time in the order written, and each flagged property is tried whatever
// happened before. Only a null record or an unknown port stops the call early, and then nothing is
// added to `errors`.
int hba_setPortAttributes(hbaPortInfo_t *info, std::list<std::string> &errors)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port([&] {
        qvtl_t *found = nullptr;
        if (info->wwn_str[0] != '\0')
            found = get_qvtl_handler_by_pwwn(info->wwn_str);
        else if (info->fcoe_mac_str[0] != '\0')
            found = get_fc_qvtl_handler_by_mac(info->fcoe_mac_str);
        // The Ethernet lookup by MAC is the last resort, reached also when a WWN was given but
        // matched nothing.
        return found != nullptr ? found : get_eth_qvtl_handler_by_mac(info->fcoe_mac_str);
    });
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;

    hbaExtPortAttributes_t &ext = info->ext_attribs;
    const char(&v)[4] = ext.valid;
    FailureList failures(errors);

    if (flagged(v, 2, PORT_VALID_CFG_TOPOLOGY))
        failures.note("configuredTopology:",
                      qvtl_port_cfg_topology(h, getTopologyForVltValue(ext.configuredTopology)));
    if (flagged(v, 0, PORT_VALID_CFG_SPEED))
        failures.note("configuredSpeed:", qvtl_port_cfg_speed(h, driverSpeed(ext.configuredSpeed)));
    if (flagged(v, 0, PORT_VALID_HARD_ALPA_NUMBER))
        failures.note("hardAlpaNumber:",
                      qvtl_port_cfg_hardalpa(h, static_cast<uint8_t>(ext.hardAlpaNumber)));
    // Only switching off needs a command here; the address itself is set through the number's
    // flag. As this comes second, flagging both with the state off leaves the address cleared.
    if (flagged(v, 0, PORT_VALID_HARD_ALPA_STATE) && !ext.hardAlpaState)
        failures.note("hardAlpaState:", qvtl_port_clr_hardalpa(h));
    if (flagged(v, 0, PORT_VALID_MAX_FRAME_SIZE)) {
        // The default is written into the caller's record, so after the call the record shows 2112
        // rather than 0.
        if (info->std_attribs.PortMaxFrameSize == 0)
            info->std_attribs.PortMaxFrameSize = kDefaultMaxFrameSize;
        failures.note(
            "maxFrameSize:",
            qvtl_port_cfg_maxfrsize(h, static_cast<uint16_t>(info->std_attribs.PortMaxFrameSize)));
    }
    if (flagged(v, 1, PORT_VALID_BOS)) {
        qvt_boot_cfg_t cfg = agtBootConfigFromRecord(ext.bos);
        failures.note("bootOverSanData:", qvtl_bios_cfg(h, &cfg));
    }
    if (flagged(v, 1, PORT_VALID_ALIAS))
        failures.note("alias:", qvtl_ioc_set_name(h, ext.alias));
    if (flagged(v, 0, PORT_VALID_PATH_TOV))
        failures.note("failOverState:", qvtl_fcpim_fast_failover(h, ext.pathTov));
    // The flag says that the property is to be changed; the value then chooses between the enable
    // and disable commands. The same split is used for QoS and LUN masking.
    if (flagged(v, 1, PORT_VALID_RATE_LIMIT))
        failures.note("rateLimit:",
                      ext.rateLimit ? qvtl_ratelim_enable(h) : qvtl_ratelim_disable(h));
    if (flagged(v, 1, PORT_VALID_QOS))
        failures.note("qos:", ext.qos ? qvtl_qos_enable(h) : qvtl_qos_disable(h));
    // One flag covers all three shares, so the caller must fill in high, medium and low even to
    // change one. Each is sent as 8 bits and must not exceed 255.
    if (flagged(v, 3, PORT_VALID_QOS_BW))
        failures.note("qosOperParam:",
                      qvtl_qos_set_bw(h, static_cast<uint8_t>(ext.opQosPara.qosBwHigh),
                                      static_cast<uint8_t>(ext.opQosPara.qosBwMed),
                                      static_cast<uint8_t>(ext.opQosPara.qosBwLow)));
    if (flagged(v, 1, PORT_VALID_PORT_STATUS)) {
        // Takes the SNIA state numbers, not the driver's. Only online and offline are requests
        // that can be carried out.
        const uint32_t state = info->std_attribs.PortState;
        if (state == HBA_PORTSTATE_ONLINE)
            failures.note("portStatus:", qvtl_port_enable(h));
        else if (state == HBA_PORTSTATE_OFFLINE)
            failures.note("portStatus:", qvtl_port_disable(h));
        else  // listed, but the pending result is left as it is
            errors.push_back("portStatus:Invalid input");
    }
    if (flagged(v, 2, PORT_VALID_LOGGING))
        failures.note("logging:",
                      qvtl_debug_portlog_ctl(h, ext.logging != 0 ? QVT_TRUE : QVT_FALSE));
    // Switch, delay and latency travel in one command, so all three must be valid in the record
    // whenever this bit is set. Delay and latency are sent as 16 bits each.
    if (flagged(v, 1, PORT_VALID_COALESCE))
        failures.note("coalesce:", qvtl_iocfc_intr_set(h, ext.coalesce != 0 ? QVT_TRUE : QVT_FALSE,
                                                       static_cast<uint16_t>(ext.delay),
                                                       static_cast<uint16_t>(ext.latency)));
    if (flagged(v, 2, PORT_VALID_QUEUE_DEPTH))
        failures.note("queueDepth:", qvtl_fcpim_qdepth(h, static_cast<uint16_t>(ext.queueDepth)));
    if (flagged(v, 2, PORT_VALID_LOG_LEVEL))
        failures.note("logLevel:", qvtl_log_set_level(h, ext.logLevel, QVT_LOG_MODULE_FC));
    applyBeacons(h, ext, failures);
    // Passed on as given: unlike configuredSpeed, 0 is not turned into automatic here.
    if (flagged(v, 2, PORT_VALID_TRL_DEF_SPEED))
        failures.note("trlDefSpeed:",
                      qvtl_ratelim_set_speed(h, static_cast<qvt_port_speed_t>(ext.trlDefSpeed)));
    if (flagged(v, 3, PORT_VALID_PROFILE))
        AGT_LOG(AGT_LOG_TRACE, "Profile On/Off status updated.");
    if (flagged(v, 3, PORT_VALID_LUN_MASKING)) {
        failures.note("lunMaskStatus:", ext.lunMaskingStatus ? qvtl_fcpim_lunmask_enable(h)
                                                             : qvtl_fcpim_lunmask_disable(h));
        AGT_LOG(AGT_LOG_TRACE, "lunMask Enable/Disable status updated.");
    }
    if (flagged(v, 3, PORT_VALID_THROTTLE)) {
        failures.note("ioExecutionThrottleValue:",
                      qvtl_fcpim_throttle_set(h, static_cast<uint16_t>(ext.throttleConfValue)));
        AGT_LOG(AGT_LOG_TRACE, "IO Throttle Value is updated.");
    }
    if (flagged(v, 3, PORT_VALID_PORT_MODE))
        applyPortMode(h, ext, failures);
    if (flagged(v, 3, PORT_VALID_BBCR)) {
        // A prefix match, so "Enabled" also switches it on. Any other text, even an empty one,
        // switches it off, and the configured count is then not used.
        if (strncmp(ext.bbCreditRecoveryStatus, "Enable", 6) == 0) {
            failures.note("bbCreditRecoveryStatus:",
                          qvtl_port_bbcr_enable(h, static_cast<uint8_t>(ext.configuredBbScnCount)));
            AGT_LOG(AGT_LOG_TRACE, "BB Credit Recovery enabled.");
        } else {
            failures.note("bbCreditRecoveryStatus:", qvtl_port_bbcr_disable(h));
            AGT_LOG(AGT_LOG_TRACE, "BB Credit Recovery disabled.");
        }
    }
    // Still AGT_LIB_OK when nothing was flagged.
    return failures.result();
}

// Works like the port setter but with literal masks on valid[0] alone, and failures go to the log
// instead of a list.
int hba_setvhbaPortAttributes(vhbaPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtPortRef port(info->wwn_str, AgtPortBy::FcMac, info->fcoeMac);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl handler not found");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const uint8_t valid = static_cast<uint8_t>(info->valid[0]);
    // The first failure is the result; the later settings are still tried.
    int result = AGT_LIB_OK;
    // Stores a status only while no failure is held, and returns it so that each step can log its
    // own. If fast failover fails with 5 and the throttle with 7, both are logged and 5 is
    // returned.
    auto keep = [&result](qvt_status_t st) {
        if (result == AGT_LIB_OK)
            result = st;
        return st;
    };
    qvt_status_t st;
    // The bits are not tested in numeric order: status comes first, then path time-out, coalescing
    // and throttle. This order also decides which failure counts as the first.
    if (valid & 0x01) {
        st = keep(info->portStatus ? qvtl_vhba_enable(h) : qvtl_vhba_disable(h));
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "Port status returns error - %d", st);
    }
    if (valid & 0x08) {
        st = keep(qvtl_fcpim_fast_failover(h, static_cast<uint16_t>(info->path_tov)));
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "Path Tov returns error - %d", st);
    }
    if (valid & 0x02) {
        // As in the port setter, one bit sends switch, delay and latency together.
        st = keep(qvtl_iocfc_intr_set(h, info->coalesce != 0 ? QVT_TRUE : QVT_FALSE,
                                      static_cast<uint16_t>(info->delay),
                                      static_cast<uint16_t>(info->latency)));
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "Intr returns error - %d", st);
    }
    if (valid & 0x10) {
        st = keep(qvtl_fcpim_throttle_set(h, static_cast<uint16_t>(info->throttleConfValue)));
        if (st != QVT_STATUS_OK)
            AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_throttle_set is failed with %d - %s", st,
                    agtStatusText(st));
    }
    AGT_LOG(AGT_LOG_TRACE, "hba_setvhbaPortAttributes End\n");
    return result;
}

int hba_setPortAlias(const char *indexStr, const char *alias)
{
    if (indexStr == nullptr || alias == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    // This lookup may fall back to an Ethernet function, which adapter_clearPortLog does not do.
    AgtPortRef port(AgtPortBy::IndexOrEth, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    return qvtl_ioc_set_name(h, alias);
}

int adapter_clearPortLog(const char *indexStr, std::list<std::string> &errors)
{
    // Checked before anything else because the later error texts are built from indexStr, and a
    // std::string cannot be made from null.
    if (indexStr == nullptr) {
        errors.push_back("Invalid Input");
        return AGT_LIB_INVALID_INPUT_ERROR;
    }
    AgtPortRef port(AgtPortBy::Index, indexStr);
    qvtl_t *h = port.handle();
    if (h == nullptr) {
        errors.push_back(std::string(indexStr) + "| Port Not Found");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    const qvt_status_t st = qvtl_debug_portlog_clr(h);
    if (st == QVT_STATUS_OK)
        return AGT_LIB_OK;
    // These entries start with the port index and a bar rather than a property name, so a caller
    // handling several ports can tell them apart in one list.
    errors.push_back(std::string(indexStr) + "| " + agtStatusText(st));
    AGT_LOG(AGT_LOG_ERROR, "qvtl_debug_portlog_clr failed with code %d - %s", st,
            agtStatusText(st));
    return st;
}
