// A reference on the library that holds this code, taken by name.
#include "qvtl_self_pin.h"

#include <dlfcn.h>

void *qvtl_self_pin(void)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&qvtl_self_pin), &info) == 0 || !info.dli_fname)
        return nullptr;
    // Only a library already loaded: RTLD_NOLOAD never loads a second copy.
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

void qvtl_self_unpin(void *pin)
{
    if (pin)
        dlclose(pin);
}
