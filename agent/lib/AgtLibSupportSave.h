// Support-data collection started by events.
#ifndef AGENT_LIB_AGTLIBSUPPORTSAVE_H
#define AGENT_LIB_AGTLIBSUPPORTSAVE_H

// Collects a support-data archive after an IOC heart-beat failure; returns
// 0, or -5 when no archive could be made.
int create_ss_after_heartbeat_failure();

#endif
