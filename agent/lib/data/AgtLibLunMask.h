// A port's LUN mask table: clearing it, adding and removing single entries,
// and listing the entries in use. Masking as a whole is switched by the port
// setter.
#ifndef AGENT_LIB_AGTLIBLUNMASK_H
#define AGENT_LIB_AGTLIBLUNMASK_H

#include <list>
#include <string>

#include "AgtLibPort.hpp"

enum AgtLunMaskAction {
    AGT_LUNMASK_CLEAR = 0,
    AGT_LUNMASK_ADD = 1,
    AGT_LUNMASK_DELETE = 2,
};

// Clears the table of the port named by indexStr (a 23-character WWN or the
// FC function of a 17-character MAC), or adds or deletes the entry (local
// port WWN, remote port WWN, LUN text) in virtual fabric 0. Returns the
// command's status; -4 when no port matches; -1 for a null text or an
// action other than the three (nothing sent).
int hba_setLunMaskParam(int action, const char *indexStr, const char *lpwwn, const char *rpwwn,
                        const char *lun);

// Appends the entries in use of the table of the port named by indexStr, in
// table order. Returns 0; 1 when no port matches (the list untouched); else
// the query's status.
int hba_getLunMaskData(const std::string &indexStr, std::list<lunMaskList_t> &list);

// Whether indexStr names a port whose table the lister can read (a failed
// query may answer 1 too); nothing is sent.
bool hba_hasLunMaskPort(const std::string &indexStr);

#endif
