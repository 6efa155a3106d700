#ifndef COMMON_UTILS_BASE64_H
#define COMMON_UTILS_BASE64_H

// Utils: Base64 and byte blocks kept as blob parameters.

#endif // COMMON_UTILS_BASE64_H
