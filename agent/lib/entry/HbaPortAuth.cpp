/*
 * Reads, sets and resets the authentication settings of a port chosen by its WWN. Each entry point
 * checks the WWN, makes one data-layer call and turns a nonzero return code into the error object
 * of that operation. Only the set path builds a record from the request: flag bits tell the data
 * layer which members were supplied, and the secret's working copies are wiped on the way out.
 */
#include "HbaPortAuth.h"

#include <string.h>

#include <string>

#include "AgtLibCommon.h"
#include "AgtLibEntry.h"
#include "AgtLibLog.h"
#include "AgtLibPortAuth.h"
#include "FixedText.h"
#include "JsonValues.h"

namespace {

// Wipes a string's characters in place (its buffer, not a copy).
void wipe(std::string &s)
{
    // explicit_bzero is used because the compiler may drop an ordinary memset on a buffer that is
    // about to be released.
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
}

// The record of a set request, whose secret is wiped when it goes.
struct SetRecord {
    // The destructor runs on each return and also when a conversion throws, so no exit of
    // setPortAuthentication needs its own wipe of the record.
    portAuthentication_t auth{};
    ~SetRecord() { explicit_bzero(auth.secret, sizeof auth.secret); }
};

}  // namespace

Json::Value getPortAuthentication(const Json::Value &request)
{
    return agtGuardedEntry("getPortAuthentication", [&] {
        const auto req = agtReadRequest(request, {agtWwnField("wwn")});
        if (!req.ok())
            return req.error;
        Json::Value result;
        const std::string wwn = req[0].text;
        portAuthentication_t auth{};
        const int rc = hba_getPortAuthentication(wwn.c_str(), &auth);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_getPortAuthentication returned error: %d", rc);
            updateErrorDetails(ErrorPortAuthGet(), result);
            return result;
        }
        result["algorithm"_key] = auth.algo;
        result["group"_key] = auth.dh_grp;
        result["policyOn"_key] = auth.status;
        result["source"_key] = auth.source;
        // Only the length is reported. Do not add auth.secret to this result.
        result["chapSecretLen"_key] = auth.secretLen;
        result["authStatus"_key] = agtFieldValue(auth.statusStr);
        result["authErrStatus"_key] = agtFieldValue(auth.authErrStr);
        AGT_LOG(AGT_LOG_TRACE, "portAuthentication_t is returned");
        return result;
    });
}

Json::Value setPortAuthentication(const Json::Value &request)
{
    return agtGuardedEntry("setPortAuthentication", [&] {
        Json::Value result;
        // Checked before the WWN, so a request with both faults gets ErrorBadJsonObject.
        const Json::Value &portAuth = jsonMember(request, "portAuth");
        if (!portAuth.isObject()) {
            AGT_LOG(AGT_LOG_WARN, "portAuth object is expected and didnt receive. Returned error.");
            updateErrorDetails(ErrorBadJsonObject(), result);
            return result;
        }
        const auto req = agtReadRequest(request, {agtWwnField("pPortWwn")});
        if (!req.ok())
            return req.error;
        const std::string wwn = req[0].text;

        SetRecord rec;
        // A reference, not a copy: the secret must be written into the record that SetRecord
        // wipes.
        portAuthentication_t &auth = rec.auth;
        // A bit is set only for a member the request holds. With "algorithm" and "chapSecret" but
        // no "policyOn", the result is PORT_AUTH_VALID_ALGO | PORT_AUTH_VALID_SECRET.
        unsigned flags = 0;
        if (portAuth.isMember("algorithm")) {
            auth.algo = jsonInt(portAuth["algorithm"_key]);
            flags |= PORT_AUTH_VALID_ALGO;
        }
        if (portAuth.isMember("policyOn")) {
            auth.status = jsonBool(portAuth["policyOn"_key], JsonBoolRule::Typed);
            flags |= PORT_AUTH_VALID_POLICY;
        }
        // Must be read before the secret, because the next condition tests it. A missing length
        // stays 0 and passes; a negative one makes the secret be ignored, with its flag left
        // clear.
        if (portAuth.isMember("chapSecretLen"))
            auth.secretLen = jsonInt(portAuth["chapSecretLen"_key]);
        if (portAuth.isMember("chapSecret") && auth.secretLen >= 0) {
            // A secret of exactly kPortAuthSecretMax characters still fits. An embedded NUL is
            // refused too, since the text would end there for anything that reads the field as a C
            // string.
            std::string secret = jsonText(portAuth["chapSecret"_key]);
            // Too long for the record: refused before anything is sent.
            const bool fits = secret.size() <= static_cast<size_t>(kPortAuthSecretMax) &&
                              secret.find('\0') == std::string::npos;
            if (fits)
                agtCopyText(auth.secret, secret);
            // Comes before the test of fits so that a refused secret is wiped as well.
            wipe(secret);
            if (!fits) {
                AGT_LOG(AGT_LOG_WARN, "chapSecret is longer than %d characters.",
                        kPortAuthSecretMax);
                updateErrorDetails(ErrorBadValue(), result);
                return result;
            }
            flags |= PORT_AUTH_VALID_SECRET;
        }
        // Stored last, once every member has had its chance to add a bit; all the flags have to
        // fit in this one byte.
        auth.valid[0] = static_cast<char>(flags);

        const int rc = hba_setPortAuthentication(wwn.c_str(), &auth);
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_setPortAuthentication returned error: %d", rc);
            updateErrorDetails(ErrorPortAuthSet(), result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "setportAuthentication succeeded");
        result["status"_key] = 0;
        return result;
    });
}

Json::Value resetPortAuthentication(const Json::Value &request)
{
    return agtGuardedEntry("resetPortAuthentication", [&] {
        // The member is "pPortWwn" here and in the set request, but "wwn" in the get request. The
        // WWN is all a reset needs, so no record or flags are built.
        const auto req = agtReadRequest(request, {agtWwnField("pPortWwn")});
        if (!req.ok())
            return req.error;
        Json::Value result;
        const std::string wwn = req[0].text;
        const int rc = hba_resetPortAuthentication(wwn.c_str());
        if (rc != 0) {
            AGT_LOG(AGT_LOG_WARN, "hba_resetPortAuthentication returned error: %d", rc);
            updateErrorDetails(ErrorPortAuthReset(), result);
            return result;
        }
        AGT_LOG(AGT_LOG_TRACE, "resetportAuthentication succeeded");
        result["status"_key] = 0;
        return result;
    });
}
