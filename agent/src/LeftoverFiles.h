// Removal of the files that a rewrite, an upload or a support-data collection
// leaves behind when the daemon is killed in the middle of it.
#ifndef AGENT_SRC_LEFTOVERFILES_H
#define AGENT_SRC_LEFTOVERFILES_H

#include <string>

// Removes the regular files in dir whose name is prefix followed by exactly
// six letters or digits: the names mkstemp makes from prefix + "XXXXXX".
// Anything else (other names, links, directories) is left alone, as is a
// directory that cannot be read. Run at start, before any writer can be
// under way.
void removeMkstempLeftovers(const std::string &dir, const std::string &prefix);

// Removes the directories in dir whose name is prefix followed by exactly six
// letters or digits (the names mkdtemp makes), each with what it holds; links
// are removed, never followed. Run at start, before any collection can be
// under way.
void removeMkdtempLeftovers(const std::string &dir, const std::string &prefix);

// Empties dir: every entry in it goes, a directory with what it holds.
// Symbolic links are removed, never followed; what cannot be removed stays.
// For a directory that only this process writes (the private directory at
// start, before any request can be under way).
void removeDirectoryContents(const std::string &dir);

#endif
