// Setters: each changes one setting of one slot of the configuration store,
// inside a transaction its caller opened. A setter decides the slot's value,
// its flag bit (cleared for the setting's default, so defaults are not
// written) and the key's global mark (cleared when the slot's value changes).
#include <stdio.h>
#include <string.h>

#include "qvtl_config_store.h"

namespace {

bool is_fc(const qvtl_t *h)
{
    return h->ioc_type == QVT_IOC_TYPE_FC || h->ioc_type == QVT_IOC_TYPE_FCoE;
}

}  // namespace

void qvtl_config_ioc_name(qvtl_t *qvtl, const char *name)
{
    if (!qvtl || !name || !qvtl_config_text_is_safe(name))
        return;  // a quote, ';' or control character would break the file
    if (is_fc(qvtl)) {
        qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
        if (!s)
            return;
        qvtl_config_flag_set(s->flags, QVTL_CFG_PORT_NAME, *name != '\0');
        snprintf(s->name, sizeof s->name, "%s", name);
    } else {
        qvtl_ioc_config_t *s = qvtl_config_slot_by_mac(qvtl);
        if (!s)
            return;
        qvtl_config_flag_set(s->flags, QVTL_CFG_ETH_NAME, *name != '\0');
        snprintf(s->ethname, sizeof s->ethname, "%s", name);
    }
}

void qvtl_config_iocfc_intr(qvtl_t *qvtl, qvt_boolean_t coalesce, uint16_t delay, uint16_t latency)
{
    qvtl_ioc_config_t *s = qvtl_config_slot_by_wwn(qvtl);
    if (!s)
        return;
    bool on = coalesce == QVT_TRUE;
    qvtl_config_mark_clear_if(QVTL_CFG_COALESCE, coalesce != s->coalesce);
    qvtl_config_mark_clear_if(QVTL_CFG_DELAY, delay != s->delay);
    qvtl_config_mark_clear_if(QVTL_CFG_LATENCY, latency != s->latency);
    bool defaults = delay == 1125 && latency == 225;
    qvtl_config_flag_set(s->flags, QVTL_CFG_COALESCE, !on);
    qvtl_config_flag_set(s->flags, QVTL_CFG_DELAY, !(defaults || (!on && delay == 0)));
    qvtl_config_flag_set(s->flags, QVTL_CFG_LATENCY, !(defaults || (!on && latency == 0)));
    s->coalesce = coalesce;
    if (on) {
        s->delay = delay;
        s->latency = latency;
    }
}
