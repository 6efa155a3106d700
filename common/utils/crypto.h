#ifndef COMMON_UTILS_CRYPTO_H
#define COMMON_UTILS_CRYPTO_H

// Utils: SHA-1 and MD5 digests, file comparison and AES.

#endif // COMMON_UTILS_CRYPTO_H
