#pragma once

namespace mirelo {

// Decodes standard base64 (A-Z a-z 0-9 + /), skipping any other byte and stopping at the first '='.
// output needs room for length * 3 / 4 bytes; outputLength receives the bytes written. Returns the number
// of errors: 1 when a '=' follows a lone symbol (at least 2 bits missing), else 0. A partial group that is
// not closed by '=' is dropped.
int base64Decode(const unsigned char* text, unsigned int length, unsigned char* output,
                 unsigned int* outputLength);

// Allocates (malloc) a buffer large enough for the decoded bytes, decodes into it and stores it in out.
// Returns the decoded length; on a decoding error or a failed allocation returns 0 with out null.
int base64DecodeAlloc(const unsigned char* text, unsigned int length, unsigned char** out);

}  // namespace mirelo
