// Functions the library exports under plain C names. Some of them (the JSON
// entry points, the text conversions) take or return C++ values; both sides
// are C++ and link the same libraries, so clang's C-linkage warning about a
// class result does not apply to them.
#ifndef AGENT_LIB_AGTLIBEXPORT_H
#define AGENT_LIB_AGTLIBEXPORT_H

#ifdef __clang__
#define AGT_EXPORTS_BEGIN                                                                          \
    _Pragma("clang diagnostic push")                                                               \
        _Pragma("clang diagnostic ignored \"-Wreturn-type-c-linkage\"") extern "C"                 \
    {
#define AGT_EXPORTS_END                                                                            \
    }                                                                                              \
    _Pragma("clang diagnostic pop")
#else
#define AGT_EXPORTS_BEGIN extern "C" {
#define AGT_EXPORTS_END }
#endif

// The JSON entry points' blocks.
#define AGT_JSON_ENTRY_POINTS_BEGIN AGT_EXPORTS_BEGIN
#define AGT_JSON_ENTRY_POINTS_END AGT_EXPORTS_END

#endif
