/*
 * Computes one-shot SHA-1 and MD5 of a memory buffer: Init, a single Update with all length bytes,
 * then Final into digest.
 */
#include "common/utils/crypto.h"

#include "common/md5.h"
#include "common/sha1.h"

namespace Utils {

void Sha1(const void *data, uint32_t length, uint8_t *digest)
{
    SHA1_CTX context;
    __SHA1_Init(&context);
    __SHA1_Update(&context, static_cast<const uint8_t *>(data), length);
    __SHA1_Final(&context, digest);
}

void Md5(const void *data, uint32_t length, uint8_t *digest)
{
    MD5_CTX context;
    __MD5_Init(&context);
    __MD5_Update(&context, data, length);
    __MD5_Final(digest, &context);
}

} // namespace Utils
