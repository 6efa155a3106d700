#ifndef COMMON_UTILS_FLOAT_LISTS_H
#define COMMON_UTILS_FLOAT_LISTS_H

// Utils: lists of floats and vectors as text.

#endif // COMMON_UTILS_FLOAT_LISTS_H
