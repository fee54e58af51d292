// The daemon's URL handlers over the embedded HTTP server: the JSON-RPC
// endpoint, boot-code and driver uploads, the support-data download (these
// three behind Basic authentication, realm "Agent") and the console's
// web-start descriptor (which checks credentials sent as request fields).
#ifndef AGENT_SRC_HTTP_AGENTURLHANDLERS_H
#define AGENT_SRC_HTTP_AGENTURLHANDLERS_H

#include <string>

#include "server.h"

// Adds the four handlers to srv; a request meets them in reverse order:
// uploads, web-start descriptor, support data, JSON-RPC, then static files.
void ExtensionAddHandlers(TServer *srv);

// Basic authentication against the password file: only the scheme "Basic"
// (in any case) counts. TRUE with *user (when given) and the request's
// access-log user set when the request carries valid credentials; otherwise
// adds "WWW-Authenticate: Basic realm=\"<credential>\"", sets 401 and
// returns FALSE.
boolean RequestAgentAuth(TSession *r, const char *credential, std::string *user);

boolean HandleJSONRpc(TSession *r);
boolean HandleSupportSave(TSession *r);
boolean HandleJnlp(TSession *r);
boolean jsonrpc_tarsel_put_handler(TSession *r);

// Sends the login page "htdocs/index.html" with the line
// "Invalid User Name or Password" after its form marker.
void getInvalidUserCredentialData(TSession *r);

#endif
