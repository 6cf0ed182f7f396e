/* Password scrambler: a repeating four-byte exclusive-or key, then Base64 (RFC 4648).
 * The scrambled Base64 text is what the printer expects, so the key must equal the printers' key.
 * Plain C so that it can be linked into anything; every function is reentrant and keeps no state. */
#ifndef XSPENCLIB_H
#define XSPENCLIB_H

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the three byte functions. */
enum {
  XSP_SUCCESS = 0,           /* done */
  XSP_ERR_NULL_POINTER = -1, /* a required pointer is null */
  XSP_ERR_BAD_LENGTH = -2,   /* bad length or capacity, or a character outside the Base64 alphabet */
  XSP_ERR_NO_SPACE = -3      /* the output does not fit (for the Base64 functions also a size answer) */
};

/* The key: four printable characters and a NUL, read as one 32-bit little-endian word, so key byte
 * k scrambles every byte whose position modulo 4 is k. Set at build time (XSP_KEY). */
extern const char xspkey[5];

/* The standard Base64 alphabet with "+" and "/", NUL-terminated. */
extern const char B64CHR[65];

/* Alphabet index of every 7-bit character, 0xFF for characters outside the alphabet ("=" too). */
extern const unsigned char B64TBL[128];

/* Scrambles or unscrambles (the same call does both): out[i] = in[i] ^ key byte (i mod 4).
 * Works in whole groups of four bytes; on overflow *outLen counts only the groups written. */
int XspEncrypt(const unsigned char *in, int inLen, unsigned char *out, int *outLen, int outCap);

/* Base64 text of inLen bytes, no terminator. outCap 0 (out may then be null) asks for the size:
 * the answer is XSP_ERR_NO_SPACE with the needed length, 4 x ceil(inLen / 3), in *outLen. */
int XspBinToB64(const unsigned char *in, int inLen, char *out, int *outLen, int outCap);

/* Bytes of a Base64 text whose length (white space included) is a multiple of 4. White space is
 * skipped; decoding ends at the first padded group. outCap 0 asks for the size, as above. */
int XspB64ToBin(const char *in, int inLen, unsigned char *out, int *outLen, int outCap);

/* Longest password that XspScrambleToB64 takes, in bytes. */
enum { XSP_MAX_SCRAMBLE_BYTES = 255 };

/* A password as it travels to the printer: its inLen bytes (1 to XSP_MAX_SCRAMBLE_BYTES) scrambled
 * with XspEncrypt, then as Base64 text with a NUL in out (outCap bytes, the NUL included). The
 * panels and the filter both scramble this way. */
int XspScrambleToB64(const unsigned char *in, int inLen, char *out, int outCap);

#ifdef __cplusplus
}
#endif

#endif /* XSPENCLIB_H */
