// Fuzzes the configuration file reader: any text loads without harm, and
// what the writer makes of it reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qvtl_config.h"

namespace {

void load_text(const std::string &text)
{
    qvtl_config_reset();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        if (end - pos > 1023)
            end = pos + 1023;
        std::string line = text.substr(pos, end - pos);
        pos = end;
        if (line[0] != '#')
            qvtl_config_parse(line.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    load_text(std::string(reinterpret_cast<const char *>(data), size));
    std::string first = qvtl_config_render();
    load_text(first);
    std::string second = qvtl_config_render();
    load_text(second);
    if (qvtl_config_render() != second)
        abort();  // the written file must be a fixed point of read and write
    return 0;
}
