// The HBA API library's entry points over driver replies corrupted as the
// input says: the input begins with a fault script (fault_script.h) for the
// fault platform library the library runs over, then a sequence of calls as
// a client makes them (hbaapi_fuzz_client.h), whose promises are checked on
// whatever the corrupted replies made of the answers.
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "../snia/hbaapi_fuzz_client.h"
#include "fault_platform.h"

namespace {
qvtfault::Control *g_faults;
qvttest::HbaApiFuzzClient *g_client;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::dropStandardOutput();  // the access library prints some refusals there
    g_faults = new qvtfault::Control(QVTFAULT_LIBRARY_PATH);
    g_client = new qvttest::HbaApiFuzzClient(QVTFAULT_LIBRARY_PATH);
    atexit([] { delete g_client; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t script = g_faults->set(data, size);
    FuzzedDataProvider in(data + script, size - script);
    g_client->calls(in, 4);
    g_faults->clear();
    return 0;
}
