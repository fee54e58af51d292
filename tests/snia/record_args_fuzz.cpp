// The HBA API library as a client calls it, with the record and buffer
// arguments a client hands over taken from the input (hbaapi_fuzz_client.h),
// over the simulated adapters as they are. The input is a sequence of calls:
// a byte picks the call, further bytes its arguments.
#include <stdlib.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "hbaapi_fuzz_client.h"

namespace {
qvttest::HbaApiFuzzClient *g_client;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvttest::dropStandardOutput();  // the access library prints some refusals there
    g_client = new qvttest::HbaApiFuzzClient(qvtsim::SimRoot::library());
    atexit([] { delete g_client; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    g_client->calls(in, 8);
    return 0;
}
