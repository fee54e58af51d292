// The embedded HTTP/HTTPS server of the agent daemon: everything a program that runs the
// server or adds URL handlers needs.
#pragma once

#include "conf.h"
#include "conn.h"
#include "date.h"
#include "file.h"
#include "list.h"
#include "mime.h"
#include "report.h"
#include "server.h"
#include "server_types.h"
#include "session.h"
#include "socket.h"
#include "static_files.h"
#include "thread.h"
#include "token.h"
#include "trace.h"
