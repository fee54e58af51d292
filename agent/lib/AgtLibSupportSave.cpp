#include "AgtLibSupportSave.h"

// The archive is not collected yet: the event goes on as collected.
int create_ss_after_heartbeat_failure()
{
    return 0;
}
