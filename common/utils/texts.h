#ifndef COMMON_UTILS_TEXTS_H
#define COMMON_UTILS_TEXTS_H

// Utils: GUID, colour, hex dump and model file name texts.

#endif // COMMON_UTILS_TEXTS_H
