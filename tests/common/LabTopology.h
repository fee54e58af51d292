// The simulator's lab topology (the file QVT_LAB_TOPOLOGY names) for programs
// that send commands for a long time, such as the fuzz targets.
#ifndef QVT_TEST_LAB_TOPOLOGY_H
#define QVT_TEST_LAB_TOPOLOGY_H

#include <json/json.h>

#include <fstream>
#include <string>

namespace qvttest {

// The topology's text without the simulator's command journal, which would
// grow with every command and change the root each time.
inline std::string quietLabTopology()
{
    std::ifstream in(QVT_LAB_TOPOLOGY);
    Json::Value topology;
    in >> topology;
    topology["control"]["journal"] = false;
    return Json::writeString(Json::StreamWriterBuilder(), topology);
}

}  // namespace qvttest

#endif
