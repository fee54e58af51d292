// The event message table: for each driver event its name, severity and
// message format, grouped by event class, ending with a row whose msg_id
// is 0.
#ifndef AGENT_LIB_AGTLIBEVENTMESSAGES_H
#define AGENT_LIB_AGTLIBEVENTMESSAGES_H

#include <cstdint>

#include "qvt_defs.h"  // qvt_log_severity

typedef struct qvt_log_msgdef_s {
    uint32_t msg_id;  // category << 16 | event number
    int32_t attributes;
    uint32_t severity;  // qvt_log_severity
    const char *msg_value;
    const char *message;  // printf format
    uint32_t arg_type;    // 4 bits per argument, first lowest: 0 text, 1 decimal
    uint32_t arg_num;
} qvt_log_msgdef_t;

// 66 event rows and the end row.
constexpr int kAenMessageRows = 67;
extern const qvt_log_msgdef_t qvtl_aen_msg_array[kAenMessageRows];

// Texts of a remote port's QoS priority 0-3.
extern const char *const priorityString[4];

#endif
