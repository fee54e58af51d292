/*
 * Turns one table row and one request member into a typed value, storing it before it is checked,
 * so a rejected text is still in out when false is returned.
 */
#include "AgtLibEntry.h"

#include "JsonValues.h"

bool agtReadField(const Json::Value &request, const AgtRequestField &field, AgtRequestValue &out,
                  Json::Value &error)
{
    const Json::Value &value = jsonMember(request, field.member);
    out.present = !value.isNull();
    // A missing member that is not optional goes on to be converted from null, and the check of
    // its kind decides whether it passes.
    if (!out.present && field.optional)
        return true;
    if (field.kind == AgtField::Integer) {
        out.number = jsonInt(value);
        return true;
    }
    out.text = jsonText(value);
    switch (field.kind) {
    case AgtField::Wwn:
        if (validateWWN(out.text) == 0)
            return true;
        AGT_LOG(field.level, field.log, out.text.c_str());
        updateErrorDetails(ErrorBadWwn(), error);
        return false;
    case AgtField::Mac:
        if (validateMAC(out.text) == 0)
            return true;
        AGT_LOG(field.level, field.log, out.text.c_str());
        updateErrorDetails(ErrorBadMac(), error);
        return false;
    case AgtField::Index:
        return checkIndexStr(out.text, error, field.log, field.wwnLog, field.level,
                             field.wwnLevel < 0 ? field.level : AgtLogLevel(field.wwnLevel));
    default:
        return true;
    }
}
