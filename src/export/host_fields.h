/* Little-endian, unaligned fields of the host's records. */
#ifndef TABULOR_HOST_FIELDS_H
#define TABULOR_HOST_FIELDS_H

#include "notes_types.h"

/* Assembled bytewise, so alignment and processor byte order don't matter: 0x34, 0x12 gives 0x1234. */
static inline uint16_t ReadField16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

/* Each byte is widened before shifting; a top byte of 0x80 or more would overflow a signed int. */
static inline uint32_t ReadField32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

#endif
