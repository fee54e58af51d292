#include "scsi_fixture.h"
