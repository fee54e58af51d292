// The results of the agent library's data-layer functions (hba_..., get_...
// that fill a record): one of these, or else the qvt_status_t of the driver
// command that failed. The values are fixed: callers and the entry points
// compare against them.
#ifndef AGENT_LIB_AGTLIBRESULT_H
#define AGENT_LIB_AGTLIBRESULT_H

enum AgtLibResult : int {
    AGT_LIB_OK = 0,
    AGT_LIB_INVALID_INPUT_ERROR = -1,    // a missing or invalid argument
    AGT_LIB_ADAPTER_NOT_FOUND = -3,      // no adapter matches
    AGT_LIB_PORT_NOT_FOUND = -4,         // no port matches
    AGT_LIB_OUTSIDE_FAILURE = -5,        // an outside command, file or allocation failed
    AGT_LIB_BOOT_CONFIG_NOT_READ = -10,  // the boot configuration was never read
};

#endif
