// Random bytes from the CryptoAPI default provider.
#include "common/platform/system.h"

#include <windows.h>

// Needs the declarations of windows.h.
#include <wincrypt.h>

namespace Platform {

RandomResult GetCryptoRandom(void *buffer, uint64_t size)
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return RandomResult::SourceUnavailable;

    // CryptGenRandom takes a 32-bit count: larger requests go in pieces.
    const uint64_t max_piece = uint64_t(1) << 30;
    BYTE *out = static_cast<BYTE *>(buffer);
    RandomResult result = RandomResult::Ok;
    while (size > 0) {
        DWORD piece = static_cast<DWORD>(size < max_piece ? size : max_piece);
        if (!CryptGenRandom(provider, piece, out)) {
            result = RandomResult::ReadFailed;
            break;
        }
        out += piece;
        size -= piece;
    }
    CryptReleaseContext(provider, 0);
    return result;
}

} // namespace Platform
