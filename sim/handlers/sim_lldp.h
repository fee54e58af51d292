#ifndef QVTSIM_LLDP_H
#define QVTSIM_LLDP_H

// The switch's LLDP identities as the CEE attributes carry them.

#include <json/json.h>

#include "qvtl_cee.h"

namespace qvtsim {

// Fills `s` from a topology identity {"subtype", "text" or "hex", "len"}:
// the value holds at most its 128 bytes; `len`, when given, is reported as
// it is (even past the value) so a reader's bound can be seen, else the
// value's length.
void put_lldp_id(qvt_cee_lldp_str_t &s, const Json::Value &id);

}  // namespace qvtsim

#endif
