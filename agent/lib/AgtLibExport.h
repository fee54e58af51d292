// JSON entry points are exported under plain C names but return a JSON value
// by value; both sides are C++ and link the same JSON library, so the
// C-linkage warning about the class result does not apply to them.
#ifndef AGENT_LIB_AGTLIBEXPORT_H
#define AGENT_LIB_AGTLIBEXPORT_H

#ifdef __clang__
#define AGT_JSON_ENTRY_POINTS_BEGIN                                                                \
    _Pragma("clang diagnostic push")                                                               \
        _Pragma("clang diagnostic ignored \"-Wreturn-type-c-linkage\"") extern "C"                 \
    {
#define AGT_JSON_ENTRY_POINTS_END                                                                  \
    }                                                                                              \
    _Pragma("clang diagnostic pop")
#else
#define AGT_JSON_ENTRY_POINTS_BEGIN extern "C" {
#define AGT_JSON_ENTRY_POINTS_END }
#endif

#endif
