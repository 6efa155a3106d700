#ifndef COMMON_UTILS_UCS2_H
#define COMMON_UTILS_UCS2_H

// Utils: 16-bit (UCS-2) text to and from UTF-8.

#endif // COMMON_UTILS_UCS2_H
