// Defaults of the AddressSanitizer runtime for the sanitized daemon program.
//
// The system's log4cxx (liblog4cxx 1.0 as Debian 12 ships it) deletes the private part of
// its RollingFileAppender through a pointer to a smaller base type: a sized
// delete whose size differs from the allocation's. The sanitizer reports that
// as new-delete-type-mismatch and aborts the daemon at start on every logging
// configuration with a rolling appender, the one the run tree uses included.
// The fault lies in that library and frees the right block, so the sized
// delete check is off for this program. The narrower ways do not exist: the
// sanitizer's suppression files know only interceptor and ODR entries, not
// this report, and it has no per-library switch. Every other check stays on,
// and ASAN_OPTIONS still overrides these defaults.
#if defined(__SANITIZE_ADDRESS__)
#define VLTAGENT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VLTAGENT_ASAN 1
#endif
#endif

#ifdef VLTAGENT_ASAN
extern "C" __attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
