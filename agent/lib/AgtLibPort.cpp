// Physical port attribute queries: the FC side through the FC (or FCoE)
// function's handle, the Ethernet side through the port's Ethernet function.
// Only the port attribute query decides the outcome; every other query that
// fails leaves its own fields as they were and is logged.
#include <cstdio>
#include <cstring>

#include "AgtLibResult.h"
#include "AgtLibInventory.h"
#include "AgtLibLog.h"
#include "AgtLibLookup.h"
#include "AgtLibPort.hpp"
#include "AgtLibPortText.h"
#include "qvt_ethport_records.h"
#include "qvt_ioc_records.h"
#include "qvt_qos_records.h"
#include "qvtl_cee.h"
#include "qvtl_debug.h"
#include "qvtl_diag.h"
#include "qvtl_discovery.h"
#include "qvtl_ethport.h"
#include "qvtl_fcpim.h"
#include "qvtl_ioc.h"
#include "qvtl_lport.h"
#include "qvtl_pcifn.h"
#include "qvtl_port.h"
#include "qvtl_qos.h"
#include "qvtl_state_names.h"
#include "qvtl_status.h"

namespace {

// "%d/%d/%d" of the handle's adapter, port and PCI function; a negative
// function number leaves the text as it was.
void fillPciFunctionIndex(qvtl_t *h, char (&dst)[16])
{
    const int fn = qvtl_ioc_get_pcifn(h);
    if (fn < 0) {
        AGT_LOG(AGT_LOG_ERROR, "PCI Function Index failed with value - %d", fn);
        return;
    }
    // Adapter 1, port 0 and function 2 give "1/0/2"; snprintf cuts a longer text to fit the 16
    // bytes.
    snprintf(dst, sizeof dst, "%d/%d/%d", qvtl_ioc_get_adapter_id(h),
             static_cast<int>(qvtl_ioc_get_port_id(h)), fn);
}

// The port state text, or "Loopback" while the CEE status says so.
template <size_t N>
void fillStateText(qvtl_t *h, uint32_t portState, char (&dst)[N])
{
    // A failed CEE query is not logged: it just means that the text comes from the port state
    // instead.
    qvt_cee_attr_t cee{};
    if (qvtl_cee_get_attr(h, &cee) == QVT_STATUS_OK && cee.cee_status == CEE_LOOPBACK)
        agtCopyText(dst, "Loopback");
    else
        agtCopyText(dst, qvtl_port_states_to_string(portState));
}

void fillMediaText(qvtl_t *h, char (&dst)[16])
{
    qvt_defs_sfp_media_t media = QVT_SFP_MEDIA_UNKNOWN;
    const qvt_status_t st = qvtl_sfp_media(h, &media);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_sfp_media failed with code = %d", st);
    // The query's outcome is passed along with the media value, so a failed query shows as
    // "Unknown" whatever the variable holds.
    agtCopyText(dst, getSfpMediaText(st == QVT_STATUS_OK, media));
}

void fillPortTypeText(qvtl_t *h, char (&dst)[16])
{
    char type[16] = {};
    const qvt_status_t st = qvtl_port_get_type(h, type);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_port_get_type failed with code = %d", st);
        // Unlike most helpers here, a failure overwrites the field, so "--" replaces a type text
        // left from an earlier fill.
        agtCopyText(dst, "--");
        return;
    }
    agtCopyText(dst, type, sizeof type);
}

void fillQos(qvtl_t *h, hbaExtPortAttributes_t &ext)
{
    qvt_qos_attr_t qos{};
    const qvt_status_t st = qvtl_qos_get_attr(h, &qos);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_qos_get_attr failed with code = %d", st);
        return;
    }
    // The operating values go to opQosPara and the configured ones to cfgQosPara. State and total
    // credit exist only for the operating side, so those two fields of cfgQosPara are not written.
    // The priority text is fixed and does not come from the driver.
    qosOperParam_t &op = ext.opQosPara;
    agtCopyText(op.qosOperState, getQosOperStateText(qos.state));
    op.totalBBCredit = qos.total_bb_cr;
    agtCopyText(op.priorityLevels, "High, Medium, Low");
    op.qosBwHigh = qos.qos_bw_op.high;
    op.qosBwMed = qos.qos_bw_op.med;
    op.qosBwLow = qos.qos_bw_op.low;
    qosOperParam_t &cfg = ext.cfgQosPara;
    agtCopyText(cfg.priorityLevels, "High, Medium, Low");
    cfg.qosBwHigh = qos.qos_bw.high;
    cfg.qosBwMed = qos.qos_bw.med;
    cfg.qosBwLow = qos.qos_bw.low;
}

// The state text, and the configured and the peer's BB_SC_N while recovery
// is not disabled.
void fillBbCreditRecovery(qvtl_t *h, uint8_t configuredBbScn, hbaExtPortAttributes_t &ext)
{
    qvt_bbcr_attr_t bbcr{};
    const qvt_status_t st = qvtl_port_bbcr_get_attr(h, &bbcr);
    // Loop topology is an expected answer, not an error: it gets its own text without a log entry,
    // and the counts and the recovery flag keep their values.
    if (st == QVT_STATUS_TOPOLOGY_LOOP) {
        agtCopyText(ext.bbCreditRecoveryStatus, "Not Applicable");
        return;
    }
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_port_bbcr_get_attr failed with code = %d", st);
        return;
    }
    agtCopyText(ext.bbCreditRecoveryStatus, qvtl_bbcr_state_to_string(bbcr.state));
    // While recovery is disabled both counts keep what the record held, 0 in a value-initialised
    // one. The configured count comes from the port configuration, the negotiated one from the
    // peer.
    if (bbcr.state != QVT_BBCR_DISABLED) {
        ext.configuredBbScnCount = configuredBbScn;
        ext.negotiatedBbScnCount = bbcr.peer_bb_scn;
    }
    // Only the online state sets the flag. A state that is neither disabled nor online therefore
    // fills the counts but leaves the flag false.
    ext.fcCreditRecovery = bbcr.state == QVT_BBCR_ONLINE;
}

// Path timeout and logging of the port's virtual HBA.
void fillVhba(qvtl_t *h, hbaExtPortAttributes_t &ext)
{
    qvt_vhba_attr_t vhba{};
    qvt_status_t st = qvtl_vhba_get_attr(h, &vhba);
    if (st == QVT_STATUS_OK) {
        ext.pathTov = vhba.path_tov;
        ext.logging = vhba.plog_enabled ? 1 : 0;
    } else {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vhba_get_attr failed with code = %d", st);
    }
}

// The IOC's FC attributes, all zero when the query fails.
qvt_iocfc_attr_t readIocfc(qvtl_t *h)
{
    qvt_iocfc_attr_t iocfc{};
    qvt_status_t st = qvtl_iocfc_get_attr(h, &iocfc);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_iocfc_get_attr failed with code = %d", st);
        // Clears anything a failing query may have written, so that coalesce, latency and delay
        // all read as 0 rather than as a mix.
        iocfc = qvt_iocfc_attr_t{};
    }
    return iocfc;
}

// Fabric-assigned address state and the source of the port WWN.
void fillFaa(qvtl_t *h, hbaExtPortAttributes_t &ext)
{
    qvt_faa_attr_t faa{};
    qvt_status_t st = qvtl_faa_query(h, &faa);
    if (st == QVT_STATUS_OK) {
        ext.faAddressStatus = faa.faa_state == QVT_FAA_ENABLED;
        agtCopyText(ext.wwnSource, qvtl_faa_source_to_string(faa.pwwn_source));
    } else {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_faa_query failed with code = %d", st);
    }
}

// The values that come straight from the port attributes, their
// configuration and the interrupt settings.
void fillConfiguredValues(const qvt_port_attr_t &attr, const qvt_iocfc_attr_t &iocfc,
                          hbaExtPortAttributes_t &ext)
{
    const qvt_port_cfg_t &cfg = attr.pport_cfg;
    ext.pbind = attr.pbind_enabled != 0;
    ext.rateLimit = cfg.ratelimit != 0;
    // The raw driver state is stored here. hba_getPortAttributesByMac, which runs later for a
    // converged port, replaces it only when it is 0.
    ext.opState = static_cast<int>(attr.port_state);
    ext.receiveBufferCredit = cfg.rx_bbcredit;
    ext.transmitBufferCredit = cfg.tx_bbcredit;
    ext.coalesce = iocfc.intr_attr.coalesce ? 1 : 0;
    ext.latency = iocfc.intr_attr.latency;
    ext.delay = iocfc.intr_attr.delay;
    // Every type other than point-to-point counts as fabric mode, including loop types.
    ext.fabricMode = attr.port_type != QVT_PORT_TYPE_P2P;
    ext.configuredSpeed =
        static_cast<uint32_t>(getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(cfg.speed)));
    // The topology in use comes from the attributes and the configured one from the configuration,
    // so the two can differ: a port set to AUTO that runs point-to-point gives topology 0 and
    // configuredTopology 2.
    ext.topology = getVltValueForTopology(static_cast<qvt_port_topology_t>(attr.topology));
    ext.configuredTopology = getVltValueForTopology(static_cast<qvt_port_topology_t>(cfg.topology));
    ext.qos = cfg.qos_enabled != 0;
    ext.trunk = cfg.trunked != 0;
    ext.hardAlpaState = cfg.cfg_hardalpa != 0;
    ext.hardAlpaNumber = cfg.hardalpa;
    ext.beaconing = attr.beacon != 0;
    ext.linkBeaconState = attr.link_e2e_beacon != 0;
    ext.trlDefSpeed = getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(cfg.trl_def_speed));
    ext.loopback = attr.loopback;
}

// A mezzanine port shows "Mezz" as its media and its factory identities;
// any other port the media the driver reports.
void fillMediaAndFactoryIds(qvtl_t *h, bool mezz, const qvt_port_attr_t &attr, hbaPortInfo_t *info)
{
    hbaExtPortAttributes_t &ext = info->ext_attribs;
    // Other ports return early, so their factory identities, the mz flag and preBootDisabled keep
    // the values the caller passed in.
    if (!mezz) {
        fillMediaText(h, ext.media);
        return;
    }
    agtCopyText(ext.media, "Mezz");
    agtWwnText(ext.factoryPortWwnStr, attr.factorypwwn);
    agtWwnText(ext.factoryNodeWwnStr, attr.factorynwwn);
    agtMacText(ext.factoryFcoeMacStr, qvtl_ioc_get_factory_mac(h));
    info->mz = true;
    ext.preBootDisabled = attr.port_state == QVT_PORT_ST_PREBOOT_DISABLED;
}

// The log level of one driver module; 0 when the query fails.
int readLogLevel(qvtl_t *h, int16_t module)
{
    int level = 0;
    qvt_status_t st = qvtl_log_get_level(h, &level, module);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_log_get_level failed with code = %d", st);
    return level;
}

// The hardware path of the IOC's port.
template <size_t N>
void fillHwPath(qvtl_t *h, char (&dst)[N])
{
    // The path call fills three texts at once, of which only the port's hardware path is kept. The
    // buffers start zeroed, so a call that writes nothing yields an empty text.
    char devpath[256] = {}, hwpath[32] = {}, adapterHwpath[32] = {};
    qvtl_ioc_get_path(h, devpath, hwpath, adapterHwpath);
    agtCopyText(dst, hwpath, sizeof hwpath);
}

// LUN masking state and the IO throttle values.
void fillLunMaskingAndThrottle(qvtl_t *h, hbaExtPortAttributes_t &ext)
{
    qvt_ioctl_fcpim_lunmask_query_t mask{};
    qvt_status_t st = qvtl_fcpim_lunmask_query(h, &mask);
    if (st == QVT_STATUS_OK)
        ext.lunMaskingStatus = mask.lun_mask.status == 1;
    else
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_lunmask_query failed with code = %d", st);

    qvt_defs_fcpim_throttle_t throttle{};
    st = qvtl_fcpim_throttle_query(h, &throttle);
    if (st == QVT_STATUS_OK) {
        ext.throttleCurrentValue = throttle.cur_value;
        ext.throttleConfValue = throttle.cfg_value;
        ext.throttleMaxValue = throttle.max_value;
    } else {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_fcpim_throttle_query failed with code = %d", st);
    }
}

// The D-port flag and text, from the port state alone.
void fillDPortState(qvt_port_states_t state, hbaExtPortAttributes_t &ext)
{
    // A null text means that this is not a diagnostic port. The flag is then cleared, but
    // dPortState is not, so readers should check dport first.
    const char *dportState = getDPortStateText(state);
    ext.dport = dportState != nullptr;
    if (dportState != nullptr)
        agtCopyText(ext.dPortState, dportState);
}

// The forward error correction state text; left empty when the query fails.
void fillFecState(qvtl_t *h, hbaPortInfo_t *info)
{
    qvt_fec_state_t fec = QVT_FEC_ONLINE;
    qvt_status_t st = qvtl_port_get_fec_state(h, &fec);
    if (st == QVT_STATUS_OK)
        agtCopyText(info->fecState, qvtl_fec_state_to_string(fec));
    else
        AGT_LOG(AGT_LOG_ERROR, "qvtl_port_get_fec_state failed with code = %d", st);
}

}  // namespace

// Fills the FC side by running one helper per group of fields. The attributes must already have
// been read from the same port, since state, speeds, topology and credits are taken from them
// without a new query. Each helper deals with its own failed query, so once both pointers are
// valid the result is AGT_LIB_OK.
int agtGetStoragePortInfo(qvtl_t *h, bool mezz, const qvt_port_attr_t &attr, hbaPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    if (h == nullptr)
        return AGT_LIB_PORT_NOT_FOUND;
    hbaExtPortAttributes_t &ext = info->ext_attribs;
    const qvt_port_states_t state = static_cast<qvt_port_states_t>(attr.port_state);

    // Set whatever the port mode, so a converged port for which hba_getPortAttributes cleared fc
    // and set cna ends with both true.
    info->fc = true;
    // Replaces the selector with the handle's own WWN, so a record selected by MAC comes back with
    // its WWN filled in.
    agtWwnText(info->wwn_str, qvtl_ioc_get_pwwn(h));
    fillVhba(h, ext);
    conv_qvtl_to_std_port_attribs(h, &attr, &info->std_attribs);
    ext.portStatusValue = static_cast<int>(getPortStateMofValue(state));
    ext.portTypeMOFValue = static_cast<int>(getPortTypeMofValue(static_cast<int>(attr.port_type)));
    snprintf(info->vlanIdStr, sizeof info->vlanIdStr, "%d", attr.fcoe_vlan);
    // Read once ahead of fillConfiguredValues, which takes the interrupt settings from it.
    const qvt_iocfc_attr_t iocfc = readIocfc(h);
    fillStateText(h, attr.port_state, ext.stateStr);
    fillFaa(h, ext);
    fillConfiguredValues(attr, iocfc, ext);
    fillMediaAndFactoryIds(h, mezz, attr, info);
    ext.logLevel = readLogLevel(h, QVT_LOG_MODULE_FC);
    fillQos(h, ext);
    fillPortTypeText(h, ext.portType);
    fillLunMaskingAndThrottle(h, ext);
    fillDPortState(state, ext);
    fillFecState(h, info);
    fillBbCreditRecovery(h, attr.pport_cfg.bb_scn, ext);
    return AGT_LIB_OK;
}

// Fills the Ethernet side, either as an entry point of its own or as the last step of
// hba_getPortAttributes. It takes the read guard itself because a direct caller may not hold one;
// when called from hba_getPortAttributes the guards nest. A failed Ethernet port query returns
// before any field is written.
int hba_getPortAttributesByMac(hbaPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    hbaExtPortAttributes_t &ext = info->ext_attribs;
    AgtInventoryReadGuard inventory;
    qvtl_t *eth = get_eth_qvtl_handler_by_mac(info->fcoe_mac_str);
    if (eth == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, " Unable to find the handler for mac %s ", info->fcoe_mac_str);
        return AGT_LIB_PORT_NOT_FOUND;
    }
    qvt_ethport_attr_t attr{};
    const qvt_status_t st = qvtl_ethport_get_attr(eth, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, " qvtl_ethport_get_attr failed with code = %d", st);
        return st;
    }
    const qvt_port_states_t state = static_cast<qvt_port_states_t>(attr.port_state);
    ext.ethPortStateMOFValue = static_cast<int>(getPortStateMofValue(state));
    if (const char *name = qvtl_ioc_get_name(eth))
        agtCopyText(ext.portName, name, sizeof ext.portName);

    qvtl_t *fc = get_fc_qvtl_handler_by_mac(info->fcoe_mac_str);
    // Media and port type are read through the FC function if the MAC has one, else through the
    // Ethernet function. After agtGetStoragePortInfo this writes the same two fields again.
    qvtl_t *side = fc != nullptr ? fc : eth;
    if (is_it_mezz_by_mac(info->fcoe_mac_str))
        agtCopyText(ext.media, "Mezz");
    else
        fillMediaText(side, ext.media);
    fillPortTypeText(side, ext.portType);
    if (const char *dev = qvtl_ioc_get_eth_name(eth))
        agtCopyText(ext.osEthDevice, dev, sizeof ext.osEthDevice);

    ext.ethLogLevel = readLogLevel(eth, QVT_LOG_MODULE_ETH);

    fillStateText(eth, attr.port_state, ext.ethStateStr);
    ext.ethPortState = getEthPortSniaState(state);
    fillHwPath(eth, ext.ethHwPath);
    // On a converged port this replaces the index of the FC function with that of the Ethernet
    // function, unless the function number is negative.
    fillPciFunctionIndex(eth, info->pciFunctionIndex);
    // Keeps a state already stored by the FC side: an opState of 3 stays 3, while 0, as in a fresh
    // record, takes the Ethernet state.
    if (ext.opState == 0)
        ext.opState = static_cast<int>(attr.port_state);
    // Three different addresses are kept apart: the current MAC, the IOC's MAC in eth_mac_str and
    // the factory MAC. The selector fcoe_mac_str stays unchanged.
    agtMacText(ext.currentEthMacStr, qvtl_ioc_get_current_mac(eth));
    agtMacText(info->eth_mac_str, qvtl_ioc_get_mac(eth));
    agtMacText(ext.factoryEthMacStr, qvtl_ioc_get_factory_mac(eth));
    return AGT_LIB_OK;
}

// Resolves the selector to handles, reads the attributes common to both sides through one of them,
// then lets agtGetStoragePortInfo and hba_getPortAttributesByMac fill their parts. Fields the
// caller left set can survive a failed or skipped query, so the record should start
// value-initialised.
int hba_getPortAttributes(hbaPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    hbaExtPortAttributes_t &ext = info->ext_attribs;
    // The handles stay in use for the whole query.
    AgtInventoryReadGuard inventory;
    qvtl_t *fc = nullptr;
    qvtl_t *eth = nullptr;
    bool mezz = false;
    // The WWN wins when both selectors are set, and the MAC is not tried if the WWN misses. This
    // branch finds no Ethernet handle; that happens further down, once the port is known to be
    // converged.
    if (info->wwn_str[0] != '\0') {
        fc = get_qvtl_handler_by_pwwn(info->wwn_str);
        mezz = is_it_mezz(info->wwn_str);
    } else if (info->fcoe_mac_str[0] != '\0') {
        fc = get_fc_qvtl_handler_by_mac(info->fcoe_mac_str);
        eth = get_eth_qvtl_handler_by_mac(info->fcoe_mac_str);
        mezz = is_it_mezz_by_mac(info->fcoe_mac_str);
    }
    if (fc == nullptr && eth == nullptr) {
        AGT_LOG(AGT_LOG_ERROR, "Unable to find the handler for %s or %s", info->wwn_str,
                info->fcoe_mac_str);
        return AGT_LIB_PORT_NOT_FOUND;
    }

    // The FC handle is preferred for the common queries; the Ethernet handle serves a port that
    // has no FC function.
    qvtl_t *work = fc != nullptr ? fc : eth;
    qvt_port_attr_t attr{};
    const qvt_status_t st = qvtl_port_get_attr(work, &attr);
    if (st != QVT_STATUS_OK) {
        AGT_LOG(AGT_LOG_ERROR, "qvtl_port_get_attr failed with code = %d", st);
        return st;
    }

    qvt_ioctl_ioc_info_t iocInfo{};
    (void)qvtl_ioc_get_info(work, &iocInfo);
    // The status of the info query is ignored on purpose of the copy: the record starts zeroed, so
    // a query that writes nothing gives an empty alias.
    agtCopyText(ext.alias, iocInfo.port_name, sizeof iocInfo.port_name);

    fillHwPath(work, ext.hwPath);

    qvt_mode_t mode = QVT_MODE_HBA;
    // When the mode query fails, fc, cna and nic keep the caller's values. In a fresh record cna
    // is then false, so a port selected by WWN gets no Ethernet part.
    if (qvtl_port_mode_get(work, QVT_TRUE, &mode) != QVT_STATUS_OK) {
        agtCopyText(ext.portMode, "Unknown");
    } else {
        info->fc = mode == QVT_MODE_HBA;
        info->cna = mode == QVT_MODE_CNA;
        info->nic = mode == QVT_MODE_NIC;
        agtCopyText(ext.portMode, qvtl_mode_to_string(mode));
    }

    if (info->cna) {
        // For a port selected by WWN, the FCoE MAC is the link to its Ethernet function: it is
        // looked up first and then used as the key. It also has to be in the record because
        // hba_getPortAttributesByMac selects by it. An empty MAC after the lookup leaves eth null.
        if (info->fcoe_mac_str[0] == '\0')
            get_fcoe_mac_by_pwwn(info->wwn_str, info->fcoe_mac_str);
        if (eth == nullptr && info->fcoe_mac_str[0] != '\0')
            eth = get_eth_qvtl_handler_by_mac(info->fcoe_mac_str);
    }

    info->index = qvtl_ioc_get_port_id(work);
    // Set here as well as in fillConfiguredValues, since a port with only an Ethernet handle does
    // not reach that helper.
    ext.beaconing = attr.beacon != 0;
    fillPciFunctionIndex(work, info->pciFunctionIndex);

    if (fc != nullptr)
        agtGetStoragePortInfo(fc, mezz, attr, info);
    // Runs after the FC side because it tests the opState stored there and overwrites media, port
    // type and function index. Its status is dropped, so a failing Ethernet query still returns
    // AGT_LIB_OK with the FC part filled.
    if (eth != nullptr && qvtl_ioc_get_ioc_type(eth) == QVT_IOC_TYPE_LL)
        (void)hba_getPortAttributesByMac(info);
    return AGT_LIB_OK;
}

int hba_getVfPortAttributes(const char *pwwn, vfPortInfo_t *info)
{
    if (info == nullptr)
        return AGT_LIB_INVALID_INPUT_ERROR;
    AgtInventoryReadGuard inventory;
    qvtl_t *h = get_qvtl_handler_by_pwwn(pwwn);
    if (h == nullptr) {
        // Printing a null pointer with %s is undefined, so a null WWN is logged as a fixed text.
        AGT_LOG(AGT_LOG_ERROR, " Unable to find the handler for %s ", pwwn ? pwwn : "(null)");
        return AGT_LIB_PORT_NOT_FOUND;
    }
    // Zeroed because the fields below are copied even after a failed query; vfID is an input that
    // the caller sets in the record beforehand.
    qvt_vf_attr_t attr{};
    const qvt_status_t st = qvtl_vf_get_attr(h, info->vfID, &attr);
    if (st != QVT_STATUS_OK)
        AGT_LOG(AGT_LOG_ERROR, "qvtl_vf_get_attr failed with code = %d", st);
    info->state = static_cast<int>(attr.state);
    agtWwnText(info->vf_wwn, attr.fabric_name);
    return st;
}
