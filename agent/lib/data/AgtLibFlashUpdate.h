// The adapter flash update from an uploaded file: a boot-code package (flag
// 0) or a bare firmware image (flag 1).
#ifndef AGENT_LIB_AGTLIBFLASHUPDATE_H
#define AGENT_LIB_AGTLIBFLASHUPDATE_H

#include <cstdint>

extern "C" {
// Updates the adapter named by wwn (a MAC for 17 characters, else a WWN)
// from `file`, which must be an upload in private/ (else QVT_STATUS_EFOPEN
// and nothing is started). Returns 0 or the update's qvt_status_t with "%s ;
// %s " (index, status text) in pErrStr (len bytes); -3 with "Unable to find
// the Adapter %s" when no adapter matches; -1 for a flag other than 0 and 1
// (pErrStr untouched). Another update of the same adapter meanwhile gets
// QVT_STATUS_DEVBUSY.
int hba_flashUpgrade(char *wwn, char *file, uint32_t size, int flag, char *pErrStr, uint32_t len);
}

#endif
