// The HTTP server as a whole: its record, initialisation, URL handlers, the accept loop with
// its waiting room (door.h) and ten request slots, the request loop and the access log.
#pragma once

#include "access_log.h"
#include "conn.h"
#include "file.h"
#include "list.h"
#include "server_types.h"
#include "session.h"
#include "socket.h"
#include "thread.h"

#include <atomic>
#include <pthread.h>
#include <string>
#include <sys/types.h>

// A URL handler: TRUE when it has taken the request (answered it, or set a status for the
// error page), FALSE to let the next handler try.
typedef boolean (*URIHandler)(TSession *r);

// Requests served at once. A connection holds a slot only while it has a request to serve:
// its TLS handshake, its request head and the time between requests are waited for outside.
const uint32 SERVER_CONNECTION_SLOTS = 10;
// MiB the daemon's uploads may keep together unless the configuration says otherwise.
const uint32 SERVER_DEFAULT_UPLOAD_SPACE = 1024;
// Files the daemon's uploads may keep together unless the configuration says otherwise.
const uint32 SERVER_DEFAULT_UPLOAD_FILES = 1000;
// Connections waiting at once (handshake, head, between requests, or for a slot) at most;
// past it the one that has waited longest is closed.
const uint32 SERVER_MAX_WAITING = 4096;

struct TDoor;

struct TServer {
    TSocket listensock;
    // Access log, rotated by size ("LogFile", "LogFileSize", "LogFiles").
    TAccessLog accesslog;
    char *name;
    char *filespath;  // document directory
    uint16 port;
    uint16 secureport;
    uint32 keepalivetimeout;    // seconds, announced in "Keep-Alive"
    uint32 keepalivemaxconn;    // requests served on one connection at most
    uint32 timeout;             // seconds a request head or body read may take
    TList handlers;             // URL handlers in order of registration
    TList defaultfilenames;     // default documents (owned), in configuration order
    URIHandler defaulthandler;  // tried after all URL handlers
    boolean advertise;
    uid_t uid;
    gid_t gid;
    TFile pidfile;
    boolean secure;
    char *keyfile;
    char *certfile;
    char *ciphers;
    char *binding_ip;
    uint32 uploadspace;  // MiB that uploads may keep together ("UploadSpace")
    uint32 uploadfiles;  // files that uploads may keep together ("UploadFiles")

    uint32 maxwaiting;  // waiting connections at most (SERVER_MAX_WAITING)

    // Accept loop state.
    std::atomic<boolean> stopping;
    pthread_mutex_t doormutex;  // guards door against ServerStop while the loop ends
    TDoor *door;                // the waiting room while the accept loop runs, else null
    TFile filesroot;            // the document directory, opened by ServerInit (-1 before)
};

// Fills the record with the arguments and defaults. With a log file name the result is that of
// LogOpen, else TRUE.
boolean ServerCreate(TServer *srv, const char *name, uint16 port, const char *filespath,
                     const char *logfilename, const char *binding_ip);
// Appends a URL handler; handlers are tried from the last added to the first.
boolean ServerAddHandler(TServer *srv, URIHandler handler);
// TLS context (when secure) and listening socket; every failure prints its message and ends
// the process with exit status 1.
boolean ServerInit(TServer *srv);
// The accept loop in the calling thread: the waiting room holds every connection until its
// request head is complete, then one of SERVER_CONNECTION_SLOTS threads answers it. Returns
// only after ServerStop, once every slot has ended and every connection is closed.
void ServerRunOnDemand(TServer *srv);
// The whole life of one connection driven by the calling thread alone: handshake, then each
// request read and answered in turn until the connection closes. For connections outside the
// accept loop (an in-memory transport).
void ServerFunc(TConn *conn);
// Releases the server's texts, handler and document lists and closes the access log.
void ServerFree(TServer *srv);
// Asks a running accept loop to return (tests and tools); the daemon's loop never stops.
void ServerStop(TServer *srv);
// Port the listening socket is bound to (useful when it was bound to port 0).
uint16 ServerBoundPort(TServer *srv);

// Opens the access log for appending (0600 when created); prints
// "Can't open log file '%s'" and returns FALSE on failure.
boolean LogOpen(TServer *srv, const char *filename);
void LogWrite(TServer *srv, const char *line);
// Completes line (the access-log line up to its byte count) with bytes and a line feed and
// writes it whole (access_log.h).
void LogWriteWithBytes(TServer *srv, std::string &line, uint64 bytes);
void LogClose(TServer *srv);
// Writes the access-log line of a finished request.
boolean SessionLog(TSession *r);
// The access-log line of a finished request up to its byte count (for an answer that goes on
// being sent); FALSE, with line empty, when no line is written.
boolean SessionLogLine(TSession *r, std::string &line);
