#pragma once
// Whole-message reading and writing of the protocol-buffer records that the job file and the
// package file carry. Reading refuses more than 64 MiB in one message and nesting deeper than
// 100 levels, so a damaged or hostile file cannot make the reader run away; the message is
// cleared first and must fill the bytes exactly.

#include <cstddef>
#include <string>

namespace google::protobuf {
class MessageLite;
}

inline constexpr int k_proto_max_bytes = 64 << 20;
inline constexpr int k_proto_max_depth = 100;

// True when the bytes are exactly one valid message within the limits.
bool parse_message_bytes(google::protobuf::MessageLite& message, const void* data, size_t size);
// The message's wire bytes; false when it could not be serialised.
bool serialize_message(const google::protobuf::MessageLite& message, std::string& out);
// A text as UTF-8, for the text fields both ways: valid UTF-8 is kept as it is, any other text
// is taken as Windows-1252 (the code page of the files of Windows programs) and converted. So
// everything written is UTF-8, and a file's 8-bit names read as the letters they stand for.
std::string proto_text(const char* text);
