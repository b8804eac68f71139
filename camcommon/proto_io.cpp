#include "camcommon/proto_io.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

bool parse_message_bytes(google::protobuf::Message& message, const void* data, size_t size) {
    message.Clear();
    if (size > static_cast<size_t>(k_proto_max_bytes))
        return false;
    google::protobuf::io::CodedInputStream input(static_cast<const uint8_t*>(data),
                                                 static_cast<int>(size));
    input.SetTotalBytesLimit(k_proto_max_bytes);
    input.SetRecursionLimit(k_proto_max_depth);
    return message.MergeFromCodedStream(&input) && input.ConsumedEntireMessage() &&
           message.IsInitialized();
}

bool serialize_message(const google::protobuf::Message& message, std::string& out) {
    out.clear();
    return message.SerializeToString(&out);
}
