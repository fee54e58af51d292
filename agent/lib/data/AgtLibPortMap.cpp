// Value mappings between the driver's port enumerations and the console's
// numbers and texts, and the SNIA port record built from driver attributes.
#include <cstring>

#include "AgtLibPort.hpp"
#include "qvtl_ioc.h"
#include "qvtl_state_names.h"

// Translates port topology, type, state, boot option, mode and media between driver values and the
// numbers or texts of the console and SNIA, and builds an SNIA port record. The mappings keep no
// state and give unlisted input a fallback value, so callers get no error for it. Several are
// deliberately not symmetric: different driver values can share one result. The record builder at
// the end relies on the SNIA state mapping.
int getVltValueForTopology(qvt_port_topology_t topology)
{
    switch (topology) {
    case QVT_PORT_TOPOLOGY_P2P:
        return 0;
    case QVT_PORT_TOPOLOGY_LOOP:
        return 1;
    case QVT_PORT_TOPOLOGY_AUTO:
        return 2;
    default:
        return kAgtNoVltTopology;
    }
}

// Everything except 0 and 1 becomes automatic, so a topology that getVltValueForTopology could not
// map does not survive the round trip.
qvt_port_topology_t getTopologyForVltValue(int value)
{
    if (value == 0)
        return QVT_PORT_TOPOLOGY_P2P;
    if (value == 1)
        return QVT_PORT_TOPOLOGY_LOOP;
    return QVT_PORT_TOPOLOGY_AUTO;
}

uint32_t getPortTypeMofValue(int portType)
{
    switch (portType) {
    case QVT_PORT_TYPE_NPORT:
    case QVT_PORT_TYPE_P2P:
    case QVT_PORT_TYPE_VPORT:
        return 10;
    case QVT_PORT_TYPE_NLPORT:
    case QVT_PORT_TYPE_LPORT:
        return 11;
    default:
        return 0;
    }
}

// Queued and running transitions share one number: both enabling states give 8, both disabling
// states 9. The D-port states are not listed and give 0.
uint32_t getPortStateMofValue(qvt_port_states_t state)
{
    switch (state) {
    case QVT_PORT_ST_ENABLING_QWAIT:
    case QVT_PORT_ST_ENABLING:
        return 8;
    case QVT_PORT_ST_LINKDOWN:
        return 13;
    case QVT_PORT_ST_LINKUP:
        return 11;
    case QVT_PORT_ST_DISABLING_QWAIT:
    case QVT_PORT_ST_DISABLING:
        return 9;
    case QVT_PORT_ST_DISABLED:
    case QVT_PORT_ST_STOPPED:
        return 10;
    case QVT_PORT_ST_IOCDOWN:
        return 6;
    default:
        return 0;
    }
}

// A dynamic D-port counts as online but a static one as offline. Enabling, disabling and stopped
// states all read as unknown.
uint32_t getSniaPortState(qvt_port_states_t state)
{
    switch (state) {
    case QVT_PORT_ST_LINKDOWN:
        return HBA_PORTSTATE_LINKDOWN;
    case QVT_PORT_ST_LINKUP:
    case QVT_PORT_ST_DDPORT:
        return HBA_PORTSTATE_ONLINE;
    case QVT_PORT_ST_DISABLED:
    case QVT_PORT_ST_DPORT:
        return HBA_PORTSTATE_OFFLINE;
    default:
        return HBA_PORTSTATE_UNKNOWN;
    }
}

// Unlike getSniaPortState this knows no D-port states: QVT_PORT_ST_DDPORT is online there and
// unknown here.
uint32_t getEthPortSniaState(qvt_port_states_t state)
{
    switch (state) {
    case QVT_PORT_ST_LINKUP:
        return HBA_PORTSTATE_ONLINE;
    case QVT_PORT_ST_DISABLED:
        return HBA_PORTSTATE_OFFLINE;
    case QVT_PORT_ST_LINKDOWN:
        return HBA_PORTSTATE_LINKDOWN;
    default:
        return HBA_PORTSTATE_UNKNOWN;
    }
}

const char *getQosOperStateText(uint32_t state)
{
    if (state == QVT_QOS_ONLINE)
        return "Online";
    if (state == QVT_QOS_OFFLINE)
        return "Offline";
    return "Unknown";
}

// Null means the port is in neither D-port state, so callers must test the result before using it
// as text.
const char *getDPortStateText(qvt_port_states_t state)
{
    if (state == QVT_PORT_ST_DPORT)
        return "Static";
    if (state == QVT_PORT_ST_DDPORT)
        return "Dynamic";
    return nullptr;
}

// Options 1 and 2 trade places between console and driver: console 2 is sent as 1. Any other
// number becomes 0.
int getDriverBootOption(int consoleOption)
{
    if (consoleOption == 1)
        return 2;
    if (consoleOption == 2)
        return 1;
    return 0;
}

// Undoes getDriverBootOption for 0, 1 and 2. A console option of 3 went out as 0 and comes back as
// 0.
int getConsoleBootOption(int driverOption)
{
    if (driverOption == 1)
        return 2;
    if (driverOption == 2)
        return 1;
    return 0;
}

// Only the first three characters count, and case matters: "hba", an empty text and null all
// select CNA mode.
qvt_mode_t getPortModeFromText(const char *text)
{
    if (text != nullptr && strncmp(text, "HBA", 3) == 0)
        return QVT_MODE_HBA;
    if (text != nullptr && strncmp(text, "NIC", 3) == 0)
        return QVT_MODE_NIC;
    return QVT_MODE_CNA;
}

const char *getSfpMediaText(bool answered, uint32_t media)
{
    // Without an answer from the module, `media` holds nothing meaningful and is not looked at.
    if (!answered)
        return "Unknown";
    if (media == QVT_SFP_MEDIA_UNSUPPORT)
        return "Unsupported SFP";
    return qvtl_get_sfp_media(media);
}

void conv_qvtl_to_std_port_attribs(qvtl_t *handle, const qvt_port_attr_t *attr,
                                   HBA_PORTATTRIBUTES *std)
{
    // With any null pointer the target record is left untouched.
    if (handle == nullptr || attr == nullptr || std == nullptr)
        return;
    const wwn_t pwwn = qvtl_ioc_get_pwwn(handle);
    memcpy(std->NodeWWN.wwn, &attr->nwwn, sizeof std->NodeWWN.wwn);
    memcpy(std->PortWWN.wwn, &pwwn, sizeof std->PortWWN.wwn);
    std->PortFcId = attr->pid;
    std->PortType = attr->port_type;  // the driver's own port type
    std->PortState = getSniaPortState(static_cast<qvt_port_states_t>(attr->port_state));
    std->PortSupportedClassofService = attr->cos_supported;
    // The driver's name need not be terminated inside its field.
    const size_t n = strnlen(attr->port_symname, sizeof attr->port_symname);
    // Leaves room for the terminator: a name filling a 256-byte target would keep 255 characters,
    // while a shorter one is copied whole.
    const size_t keep = n < sizeof std->PortSymbolicName ? n : sizeof std->PortSymbolicName - 1;
    memcpy(std->PortSymbolicName, attr->port_symname, keep);
    std->PortSymbolicName[keep] = '\0';
    std->OSDeviceName[0] = '\0';
    std->PortSupportedSpeed = attr->speed_supported;
    // The current speed is converted from the driver's enumeration, whereas the supported speeds
    // above are copied as they are.
    std->PortSpeed = static_cast<HBA_PORTSPEED>(
        getSpeedValueFromEnum(static_cast<qvt_port_speed_t>(attr->speed)));
    std->PortMaxFrameSize = attr->pport_cfg.maxfrsize;
    std->NumberofDiscoveredPorts = 0;
}
