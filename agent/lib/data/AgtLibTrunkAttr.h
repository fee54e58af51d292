// The FC trunk part of an adapter description.
#ifndef AGENT_LIB_AGTLIBTRUNKATTR_H
#define AGENT_LIB_AGTLIBTRUNKATTR_H

struct _hbaInfo;

// Sets trunkCapable for adapter id `id` and, for a trunk-capable adapter,
// fills trunkingAttr from the trunk query (left zero when it fails), with one
// member entry per port number.
void fill_trunk_attributes(int id, struct _hbaInfo *info);

#endif
