#pragma once
// Texts that travel inside web addresses: base64 in the form the update server expects and
// percent-encoding of query values. Pure functions; nothing throws.

#include "platform/CString.h"

// Standard base64 ("=" padding, CR LF after every 76 encoded characters); false (text
// unchanged) when there is nothing to encode.
bool base64_encode_in_place(CString& text);
// Decodes base64, skipping every character outside the alphabet (padding and line breaks
// included); false (text unchanged) for an empty text or one that decodes to nothing.
bool base64_decode_in_place(CString& text);
// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
CString percent_encode(const char* text);
