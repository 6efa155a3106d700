#ifndef CONVERTERS_CONVERT_KIDSOBJDB_H
#define CONVERTERS_CONVERT_KIDSOBJDB_H

#include <string>

// Directory-walk callback (the shape Utils::VisitDirectory calls): decompiles
// each ".kidsobjdb" file it is given, sorted by name, to
// "TESTOKIDSOBJDB/<file name>.xml" under the current folder, with the names
// already in the names table. Returns false to stop the walk when a file
// fails to load or decompile; true otherwise, and for every other path.
bool kidsobj_visitor(const std::string &path, bool is_dir, void *user_data);

#endif // CONVERTERS_CONVERT_KIDSOBJDB_H
