// The fault platform library: the simulator's platform library with the
// drivers' replies corrupted as a script says (fault_script.h). Named by
// QVT_PLATFORM it stands where the simulator's would; every call goes on to
// the simulator, and the replies of driver commands (payload records, SCSI
// generic and bsg headers, pass-through data and sense), file reads and
// link reads come back struck by the script's rules. Without a script the
// replies pass unchanged.
//
// A fuzz target loads the library itself (by the path the adapter access
// library will load, so both get the one copy) to hand it the script.
#ifndef TESTS_FAULT_PLATFORM_FAULT_PLATFORM_H
#define TESTS_FAULT_PLATFORM_FAULT_PLATFORM_H

#include <dlfcn.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>

extern "C" {
// Takes the script at the front of `data` and counts calls afresh from now;
// returns the bytes the script took.
typedef size_t (*qvt_fault_script_set_fn)(const uint8_t *data, size_t size);
// Drops the script: replies pass unchanged from now.
typedef void (*qvt_fault_script_clear_fn)(void);
}

namespace qvtfault {

// The library's script entries, found in the library at `path`. Aborts when
// the library or an entry cannot be found.
struct Control {
    qvt_fault_script_set_fn set;
    qvt_fault_script_clear_fn clear;

    explicit Control(const char *path)
    {
        void *lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        set = lib ? reinterpret_cast<qvt_fault_script_set_fn>(dlsym(lib, "qvt_fault_script_set"))
                  : nullptr;
        clear =
            lib ? reinterpret_cast<qvt_fault_script_clear_fn>(dlsym(lib, "qvt_fault_script_clear"))
                : nullptr;
        if (!set || !clear)
            abort();
    }
};

}  // namespace qvtfault

#endif
