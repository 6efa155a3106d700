#ifndef COMMON_UTILS_ENVIRONMENT_H
#define COMMON_UTILS_ENVIRONMENT_H

// Utils: application-data folder, temporary files and executable versions.

#endif // COMMON_UTILS_ENVIRONMENT_H
