// Reading a port's boot-over-SAN configuration, and on mezzanine cards the
// pre-boot configuration the blade system supplies.
#ifndef AGENT_LIB_AGTLIBBOOTOVERSAN_H
#define AGENT_LIB_AGTLIBBOOTOVERSAN_H

#include "AgtLibPort.hpp"
#include "qvtl_types.h"

// Fills `cfg` for the port named by its fcoe_mac_str (else wwn_str). An
// adapter that answers busy is asked again after 5 seconds, three times in
// all. Returns 0; -1 for a null record; -4 when no port matches; -10 when a
// standalone card's configuration was never written (the boot fields then
// untouched); the status of a failed query; 13 when every try was busy (the
// record then shows an empty configuration). On a mezzanine card whose own
// configuration is missing or disabled, the result of the pre-boot query.
int hba_getBootOverSanAttributes(bosCfg_t *cfg);

// Adds the pre-boot configuration of the port behind `handle` to `cfg`:
// isPreboot, its enable flag, speed and the LUNs of its eight slots
// (appended, marked "true"). Returns 0; -1 when either is null; else the
// query's status (isPreboot then false, nothing appended).
int hba_getPreBootCreatedBOSAttributes(qvtl_t *handle, bosCfg_t *cfg);

#endif
