#ifndef COMMON_STREAM_H
#define COMMON_STREAM_H

// A positioned, resizable sequence of bytes. Positions and sizes are byte
// counts; a read fails when too few bytes remain.

#include <cstdint>

#include "common/BaseFile.h"

// Stops the program with a report naming the condition, the source file
// (without folder and extension) and the line. Used for invariants of the
// stream classes that only break when their members were corrupted; always
// compiled in.
[[noreturn]] void StreamAssertFailed(const char *condition, const char *source_path, int line);

// Each check reports its own fixed line number, so the report reads the same
// whatever the layout of the source around it.
#define STREAM_ASSERT(line, condition)                                                                       \
    ((condition) ? static_cast<void>(0) : StreamAssertFailed(#condition, __FILE__, line))

class Stream : public BaseFile {
public:
    // Digest computed by CopyEx over the bytes it reads. Any value but
    // HASH_SHA1 means no digest.
    enum Hash { HASH_NONE = 0, HASH_SHA1 = 1 };
    // Cipher applied by CopyEx on the source or destination side. Any value
    // but CIPHER_AES_ECB means none.
    enum Cipher { CIPHER_NONE = 0, CIPHER_AES_ECB = 1 };

    // Size of the data in bytes.
    virtual uint64_t GetSize() const = 0;
    // Makes the data size bytes long; false when the stream cannot take it.
    virtual bool Resize(uint64_t size) = 0;
    // Resize(GetSize() + delta).
    virtual bool Grow(int64_t delta);
    // Copies count bytes from the position into destination and advances;
    // false, with nothing changed, when fewer than count bytes remain.
    virtual bool Read(void *destination, uint64_t count) = 0;
    // Stores count bytes at the position, growing the data when it passes the
    // end, and advances; false when the stream cannot hold them.
    virtual bool Write(const void *source, uint64_t count) = 0;
    // Moves the position: whence 0 from the start, 1 from the position, 2 from
    // the end. False, position unchanged, for another whence or a target past
    // the end (a negative target counts as past the end).
    virtual bool Seek(int64_t offset, int whence) = 0;
    // The position.
    virtual uint64_t Tell() = 0;
    // Reads size bytes from src at its position and writes them here. False
    // when a read or write fails (what was copied before stays), and for a
    // stream copied into itself (nothing is touched).
    virtual bool Copy(Stream *src, uint64_t size);
    // As Copy, optionally taking the SHA-1 of the size bytes read (into the 20
    // bytes at digest) and decrypting the source and/or encrypting the output
    // with AES-ECB. An encrypted source holds the data padded with whole
    // 16-byte blocks; encrypted output is zero-padded to whole blocks.
    virtual bool CopyEx(Stream *src, uint64_t size, Hash hash, uint8_t *digest, Cipher in_cipher,
                        const uint8_t *in_key, int in_key_bits, Cipher out_cipher, const uint8_t *out_key,
                        int out_key_bits);
    // Writes zero bytes up to the next multiple of alignment; an alignment of
    // 0 or 1 writes nothing. False when a write fails.
    virtual bool Align(unsigned alignment);
};

#endif // COMMON_STREAM_H
