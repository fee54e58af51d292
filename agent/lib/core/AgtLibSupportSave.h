// Support data: the archive the console downloads (the collector's tarball
// and the agent's own files) and the smaller archive taken when an IOC
// reports a heartbeat failure. Outside programs run by absolute path with an
// argument vector: the collector under the platform root, /usr/bin/zip.
#ifndef AGENT_LIB_AGTLIBSUPPORTSAVE_H
#define AGENT_LIB_AGTLIBSUPPORTSAVE_H

extern "C" {
// Builds the support-data archive at `ssfile`: 0 when complete, -1 for no
// path, -5 when a file operation or the archiver failed (the file at the
// path is then gone, nothing half-built takes its place). A failing
// collector leaves an archive of the agent files only. Takes in and removes
// log/heartbeat_failure.zip.
int create_support_save_file(char *ssfile);
}

// Builds log/heartbeat_failure.zip unless one younger than 300 seconds
// exists: 0 done or skipped (also when the collector fails), -5 failed.
int create_ss_after_heartbeat_failure();

#endif
