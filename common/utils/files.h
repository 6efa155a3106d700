#ifndef COMMON_UTILS_FILES_H
#define COMMON_UTILS_FILES_H

// Utils: whole files, paths and directories.

#endif // COMMON_UTILS_FILES_H
