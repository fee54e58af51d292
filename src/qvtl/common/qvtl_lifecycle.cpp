// Library start and stop, and the small services of the handle units.
#include <string.h>
#include <time.h>

#include "qvtl_discovery.h"
#include "qvtl_discovery_state.h"
#include "qvtl_context.h"

// Keeps the application id in the shared context, where qvtl_libinit writes it and qvtl_get_app_id
// reads it, and adds thin helpers for descriptors, names, time text and mutexes.
qvt_status_t qvtl_libinit(qvt_aen_app_t app_id)
{
    qvtl_ctx().discovery.application_id = app_id;
    return QVT_STATUS_OK;
}

void qvtl_libexit(void) {}

qvt_aen_app_t qvtl_get_app_id(void)
{
    return qvtl_ctx().discovery.application_id;
}

const char *qvtl_get_cfg_path(void)
{
    return "/etc/qvt.conf";
}

int qvtl_get_unix_fd(qvtl_t *qvtl)
{
    return qvtl ? qvtl->fd : -1;
}

void qvtl_update_file_handle(qvtl_t *src, qvtl_t *dst)
{
    // The descriptor moves from `dst` into `src`. Only the number is copied, so both handles then
    // refer to the same open file.
    if (src && dst)
        src->fd = dst->fd;
}

char *qvtl_ioc_get_eth_name(qvtl_t *qvtl)
{
    return qvtl ? qvtl->eth_name : nullptr;
}

qvt_status_t qvtl_get_time_string(uint64_t secs, char *out, uint8_t len)
{
    if (!out || len < 1)
        return QVT_STATUS_FAILED;
    time_t t = (time_t)secs;
    struct tm tm;
    // Leaves an empty string if the conversion below fails; the length check above guarantees room
    // for this byte.
    out[0] = '\0';
    if (!localtime_r(&t, &tm))
        return QVT_STATUS_FAILED;
    // strftime returns 0 when the text and its NUL do not fit in `len`, and the buffer's content
    // is then unspecified. The format follows the current locale.
    size_t n = strftime(out, len, "%x %X", &tm);
    return n == 0 ? QVT_STATUS_FAILED : QVT_STATUS_OK;
}

int qvtl_get_mutex_lock(pthread_mutex_t *mutex)
{
    // A null mutex gives -1, which differs from the positive error numbers of pthread_mutex_lock.
    return mutex ? pthread_mutex_lock(mutex) : -1;
}
int qvtl_release_mutex_lock(pthread_mutex_t *mutex)
{
    return mutex ? pthread_mutex_unlock(mutex) : -1;
}
