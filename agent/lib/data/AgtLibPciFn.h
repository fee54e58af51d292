// The PCI-function layouts of an adapter as the console sees them: one
// record per valid function of the active or the configured layout.
#ifndef AGENT_LIB_AGTLIBPCIFN_H
#define AGENT_LIB_AGTLIBPCIFN_H

#include <cstdint>
#include <list>

#include "qvt_pcifn_records.h"

typedef struct _adapterPciFnINfo_s {
    // "adapter/port/function": wide enough for any adapter id, so the text
    // is never cut.
    char pfn[24];
    int portId;
    char type[8];  // "FC" or "ETH"
    int qPairs;
    int vectors;
    bool optRom;
    bool sriov;
    int maxVf;
    int activeVf;           // always 0
    uint16_t minBandwidth;  // Mbit/s, kept to 16 bits
    uint16_t maxBandwidth;
    bool pciFnEnable;  // the layout's enabled byte is 1
} adapterPciFnInfo_t;

// Appends one record per valid entry of `inst`, in table order, named by
// adapter id `adapterId`. Invalid entries are skipped.
void agent_get_pci_fn(const qvt_ablk_cfg_inst_t *inst, unsigned adapterId,
                      std::list<adapterPciFnInfo_t> &list);

extern "C" {
// Fills `active` and `configured` from the two layouts of the adapter named
// by `indexStr` (17 characters: a MAC, else a WWN). Returns 0, or -3 when no
// adapter matches (lists untouched). A layout that cannot be read is logged
// and yields no records.
int adapter_getPciFunctionsInfo(const char *indexStr, std::list<adapterPciFnInfo_t> &active,
                                std::list<adapterPciFnInfo_t> &configured);
}

#endif
