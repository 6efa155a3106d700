#ifndef COMMON_UTILS_NUMBERS_H
#define COMMON_UTILS_NUMBERS_H

// Utils: numbers, hashes, floats and versions to and from text.

#endif // COMMON_UTILS_NUMBERS_H
