// The diagnostics data layer: one plain function per adapter or port test
// (memory, power-on self test, FC and Ethernet loopback, queues, PCI
// loopback, beacon, LED), the optics reads, the D-port functions and the FC
// echo, ping and trace route. Each call runs its test once through the
// adapter access library and knows nothing of JSON, queues or cycles.
//
// Index strings: exactly 17 characters name a MAC, any other length a WWN;
// a text of 32 characters or more names nothing. The functions keep no state
// and take no lock of their own, so worker threads may run several at once.
//
// Results: 0 when the adapter-access operation completed (what the test
// found is in the record); 1 for an unknown or malformed index, a refused
// LED command or a caught exception; -4, -6 and -7 where a function says
// so; -1 for a null result record the function must fill; otherwise the
// qvt_status_t of the failed operation.
#ifndef AGENT_LIB_AGTLIBDIAG_H
#define AGENT_LIB_AGTLIBDIAG_H

#include <cstdint>
#include <sstream>
#include <string>

#include "qvt_diag_records.h"

// The test's text for the user. A function that writes no text leaves it as
// the caller passed it (cleared).
typedef struct hbaFcDiagInfo_s {
    char output[1024];
} hbaFcDiagInfo_t;

typedef struct hbaMemoryTestInfo_s {
    int status;  // status word of the test result
    uint32_t addr;
    uint32_t exp;
    uint32_t act;
    uint32_t err_status;
    uint32_t err_addr;
    char type[16];  // test algorithm
} hbaMemoryTestInfo_t;

typedef struct hbaPostTestInfo_s {
    bool imist_pass;
    bool emist_pass;
    bool serdes_pass;
} hbaPostTestInfo_t;

typedef struct hbaLoopbackTestInfo_s {
    int status;  // the test's own status, or the failed operation's (Ethernet)
    uint32_t numrcvfrm;
    uint32_t badfrmoff;
    uint32_t badfrmnum;
    uint32_t numtxmfrm;   // Ethernet only
    uint32_t numosffrm;   // Ethernet only
    uint32_t badfrminf;   // never filled: always 0
    bool failed;          // Ethernet only
    bool unknownFailure;  // Ethernet only: the test's status is 1
} hbaLoopbackTestInfo_t;

typedef struct hbaPciLoopbackTestInfo_s {
    int status[4];  // only element 0 is filled
} hbaPciLoopbackTestInfo_t;

typedef struct hbaOpticsCurrentPOMInfo_s {
    char temperature[64];
    char voltage[64];
    char current[64];
    char txpower[64];
    char rxpower[64];
    char alarmWarn[64];
} hbaOpticsCurrentPOMInfo_t;

typedef struct hbaOpticsSFPInfo_s {
    char identifier[8];
    char connector[16];
    char transceiver[128];
    char vendorName[18];
    char vendorSerialNo[18];
    char vendorPartNo[18];
    char vendorOui[10];
    char vendorRevision[6];
    char dateCode[10];
    char speed[28];
    char encoding[64];
    char options[128];
    char baudRate[10];
    char lengthOM3[10];
    char length50u[10];
    char length625u[10];
    char length9u1[10];
    char length9u2[10];
    char lengthCu[10];
    char wavelength[10];
    char media[256];
    char brMax[128];
    char brMin[128];
} hbaOpticsSFPInfo_t;

typedef struct hbaDportSubTestInfo_s {
    char status[32];
    uint64_t start_time;  // seconds
    char start_date[24];
} hbaDportSubTestInfo_t;

typedef struct hbaDportTestInfo_s {
    uint64_t rp_wwn;  // the 8 bytes as reported
    char start_time[24];
    char end_time[24];
    char status[16];
    char mode[16];
    uint32_t roundtrip_latency;
    uint32_t est_cable_distance;
    uint16_t buffers_required;
    hbaDportSubTestInfo_t electricLBTestInfo;
    hbaDportSubTestInfo_t opticalLBTestInfo;
    hbaDportSubTestInfo_t reverseOpticalLBTestInfo;
    hbaDportSubTestInfo_t linkTrafficTestInfo;
} hbaDportTestInfo_t;

// Reads one unsigned hexadecimal number as a hex-mode stream extraction
// does (blanks skipped, optional "0x", digits up to the first other
// character). A text without a number gives 0; one too large for T its
// largest value.
template <typename T>
T convert_from_hex_string(const std::string &text)
{
    std::istringstream in(text);
    T value = 0;
    in >> std::hex >> value;
    return value;
}
// The two forms the library uses, instantiated once inside it and exported
// under their C++ symbol names.
extern template uint64_t convert_from_hex_string<uint64_t>(const std::string &text);
extern template uint32_t convert_from_hex_string<uint32_t>(const std::string &text);

extern "C" {

// Disables an enabled adapter, runs the memory test with pattern 0 and
// enables the adapter again. -7 when it could not be disabled or refused the
// test as enabled; the enable's result when it could not be enabled again
// after the test (named in the text). The record is filled only for a test
// that failed with a status of its own.
int hba_memoryTest(const std::string &indexStr, hbaMemoryTestInfo_t *pMemTestInfo,
                   hbaFcDiagInfo_t *pDiagInfo);
// The power-on self test of the adapter named by its WWN; the record on 0.
int hba_postTest(const std::string &hba_wwn, hbaPostTestInfo_t *pPostTestInfo);
// FC loopback; the record and "diag loopback is successful" on 0. The
// pattern is hexadecimal text.
int hba_loopbackTest(const std::string &port_wwn, uint32_t mode, uint32_t speed,
                     uint32_t frame_count, const std::string &pattern,
                     hbaLoopbackTestInfo_t *pLoopbackInfo, hbaFcDiagInfo_t *pDiagInfo);
// Request and response queue test of all queues.
int hba_queueTest(const std::string &port_wwn, hbaFcDiagInfo_t *pDiagInfo);
// Ethernet loopback of the port named by its MAC; speed is not used. The
// record is filled whenever the test ran.
int eth_loopbackTest(const std::string &port_MAC, uint32_t mode, uint32_t speed,
                     uint32_t frame_count, const std::string &pattern,
                     hbaLoopbackTestInfo_t *pLoopbackInfo, hbaFcDiagInfo_t *pDiagInfo);
// Firmware ping through the PCI path; status[0] of the record on 0.
int hba_pciLoopbackTest(const std::string &indexStr, uint32_t pattern, uint32_t frame_count,
                        hbaPciLoopbackTestInfo_t *pPciInfo, hbaFcDiagInfo_t *pDiagInfo);
// Port beacon of the adapter named by its WWN, on or off for `duration` s.
int hba_beaconTest(const std::string &hba_wwn, bool beaconOn, uint32_t duration);
// LED test: command 0 off, 1 on, 2 and 3 flash at `frequency`; a command
// above 3 returns 1 without touching the adapter.
int hba_ledTest(const std::string &port_wwn, uint8_t bitmap, uint8_t command, uint8_t color,
                uint16_t frequency);
// Removes every ':' from wwn in place and returns the 64-bit value of the
// rest, read as hexadecimal.
uint64_t wwn_string_to_uint64(std::string &wwn);
}

// Optics: the transceiver's monitoring values (1 without monitoring) and its
// identification data (-4 unknown port, -6 unsupported transceiver).
int hba_getOpticsPOM(const std::string &indexStr, hbaOpticsCurrentPOMInfo_t *pPomInfo);
int hba_getOpticsSFP(const std::string &indexStr, hbaOpticsSFPInfo_t *pSFPInfo);
// The decoding of both reads from a transceiver image, without the adapter.
// agtDecodePom returns 1 (and writes nothing) without monitoring, else 0.
int agtDecodePom(const sfp_mem_t &sfp, hbaOpticsCurrentPOMInfo_t *pPomInfo);
void agtDecodeSfp(const sfp_mem_t &sfp, hbaOpticsSFPInfo_t *pSFPInfo);

// D-port mode on or off; output always receives a text.
int hba_dPortEnable(const std::string &port_wwn, bool state, std::string &output);
// Starts a D-port test and waits, reading the result about once a second,
// until it ends. 0 when it ended Passed or Failed (the verdict is in
// pDportTestResult->status); the start status or the failing read's value;
// QVT_STATUS_ABORTED when it ended in another state and QVT_STATUS_ETIMER
// when it did not end within some minutes of reads (both named in the
// text); 1 for an unknown port or an exception.
int hba_dPortTest(const std::string &port_wwn, uint32_t pattern, uint32_t frame_count,
                  hbaDportTestInfo_t *pDportTestResult, hbaFcDiagInfo_t *pDiagInfo);
// Reads the latest D-port result: 0, or the read's status (1 unknown port).
int hba_getDportTestResult(const std::string &port_wwn, hbaDportTestInfo_t *pDportTestInfo,
                           hbaFcDiagInfo_t *pDiagInfo);

// FC echo, ping and trace route from the port port_wwn: 0 when the
// operation completed (the text says what the reply said), 1 for an unknown
// port, else the operation's status.
int hba_fcEchoTest(const std::string &port_wwn, const std::string &local_wwn,
                   const std::string &remote_wwn, hbaFcDiagInfo_t *pEchoInfo);
int hba_fcPingTest(const std::string &port_wwn, const std::string &local_wwn,
                   const std::string &remote_wwn, uint16_t vfId, hbaFcDiagInfo_t *pFcPingInfo);
int hba_fcTraceRouteTest(const std::string &port_wwn, const std::string &local_wwn,
                         const std::string &remote_wwn, uint16_t vfId,
                         hbaFcDiagInfo_t *pFcDiagInfo);

#endif
