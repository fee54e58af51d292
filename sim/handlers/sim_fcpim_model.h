#ifndef QVTSIM_FCPIM_MODEL_H
#define QVTSIM_FCPIM_MODEL_H

// The FCP initiator module of a simulated function: the LUN form its
// records use, and the nexus an FCP-IM command names.

#include <cstdint>
#include <string>

#include "qvt_passthru_records.h"
#include "sim_login_model.h"

namespace qvtsim {

// A LUN number in the eight-byte form of the LUN-mask entries (first two
// bytes the number, big-endian, in the six-bit address field), and back.
lun_t lun_of_number(uint32_t n);
uint32_t number_of_lun(const lun_t &lun);

// The nexus (logical port `lpwwn`, 0 for the base port; remote port
// `rpwwn`) of a function: OK with the logical port's WWN text in *lp and the
// remote port's in *rp, else QVT_STATUS_UNKNOWN_LWWN or _RWWN.
uint32_t find_nexus(const FunctionView &fn, wwn_t lpwwn, wwn_t rpwwn, std::string *lp,
                    std::string *rp);

}  // namespace qvtsim

#endif
