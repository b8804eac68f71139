/*
 * Checks the protobuf records down to their bytes: what serialize_message writes is compared with
 * byte strings built by hand, and parse_message_bytes is fed both sound and damaged input.
 * Messages are filled through the generated setters, turned into a string by one helper, and read
 * back by the project's own readers or by the protoc program. The last test goes both ways with
 * protoc, so the schema files and the generated code are held to one wire form. It needs protoc on
 * the path, while the others work in memory.
 */
#include "camcommon/AllComponents.pb.h"
#include "camcommon/DCodeAngle.pb.h"
#include "camcommon/dcodeangle.h"
#include "camcommon/package.pb.h"
#include "camcommon/proto_io.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

std::string bytes_of(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// A failed write is recorded as a test failure here, yet the helper still returns whatever was
// written.
std::string serialized(const google::protobuf::MessageLite& m) {
    std::string out;
    EXPECT_TRUE(serialize_message(m, out));
    return out;
}

// Runs protoc with a schema of this folder; stdin and stdout are files.
std::string run_protoc(const std::string& mode, const std::string& proto,
                       const std::string& input) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder. Within
    // one process the calls must follow one another, since each removes the folder at its end.
    const fs::path dir = fs::temp_directory_path() / ("quillon_protoc_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in", out = dir / "out";
    // The unnamed stream is closed at the end of this statement, so the input is completely on
    // disk before protoc opens it.
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = "protoc " + mode + " -I " + std::string(QUILLON_SOURCE_DIR) +
                            "/camcommon " + std::string(QUILLON_SOURCE_DIR) + "/camcommon/" +
                            proto + " < " + in.string() + " > " + out.string();
    const int rc = std::system(cmd.c_str());
    // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
    // value, and the folder below is still removed after a failure.
    EXPECT_EQ(rc, 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    fs::remove_all(dir);
    return ss.str();
}

Proto::ComponentsInLayer one_component_layer() {
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(1);
    Proto::ComponentInfo* c = layer.add_steps()->add_components();
    // Touching the submessage marks it as present though it has no values, which gives the final
    // 1A 00 of the wire form.
    c->mutable_center();
    return layer;
}

} // namespace

TEST(ProtoRecords, ComponentLayerBytesAreTheWireForm) {
    // A key byte is the field number times 8 plus the wire type. 10 01 is field 2 with the value
    // 1; 1A 04 opens the step, field 3 with 4 bytes; 12 02 opens its component and 1A 00 is the
    // empty centre.
    EXPECT_EQ(serialized(one_component_layer()),
              bytes_of({0x10, 0x01, 0x1A, 0x04, 0x12, 0x02, 0x1A, 0x00}));

    Proto::Point p;
    p.set_x(-1);
    EXPECT_EQ(serialized(p).size(), 11u); // key byte and ten bytes for a negative int32
    p.set_x(0);
    // A number equal to its default of zero takes no bytes at all.
    EXPECT_EQ(serialized(p).size(), 0u);
}

TEST(ProtoRecords, PackageDefaultsAreWrittenExplicitly) {
    KRVProto::Packages list;
    KRVProto::Package* p = list.add_packages();
    p->set_padwidthlowfactor(0.3);
    p->set_padwidthhighfactor(1.4);
    p->set_manufacturerpartnumber("Unknown");
    p->add_pins()->set_name("1");
    p->mutable_pins(0)->mutable_outline();
    const std::string bytes = serialized(*p);
    // 4A is field 9 as a length-delimited value, followed by its length 7 and the text.
    EXPECT_NE(bytes.find(bytes_of({0x4A, 7}) + "Unknown"), std::string::npos);
    // The pin is field 6 with 5 bytes: 0A 01 and the name "1", then 12 00 for an outline that is
    // present but empty.
    EXPECT_NE(bytes.find(bytes_of({0x32, 5, 0x0A, 1, '1', 0x12, 0})), std::string::npos);
    KRVProto::Packages back;
    const std::string all = serialized(list);
    ASSERT_TRUE(parse_message_bytes(back, all.data(), all.size()));
    EXPECT_TRUE(back.packages(0).pins(0).has_outline());
    EXPECT_DOUBLE_EQ(back.packages(0).padwidthhighfactor(), 1.4);
}

TEST(ProtoRecords, ReaderRefusesBadInput) {
    Proto::ComponentsInLayer layer;
    // A text that is not UTF-8 (another program's code page) is no bad input: the texts are
    // bytes on the wire, converted to UTF-8 by the readers of the records.
    const std::string eight_bit = bytes_of({0x1A, 0x05, 0x12, 0x03, 0x12, 0x01, 0xE9});
    // The lengths nest as 5, 3 and 1: the step holds a component, which holds a designator of the
    // single byte E9.
    EXPECT_TRUE(parse_message_bytes(layer, eight_bit.data(), eight_bit.size()));
    EXPECT_EQ(layer.steps(0).components(0).refdesignator(), "\xE9");
    // A length running past the end.
    const std::string truncated = bytes_of({0x1A, 0x09, 0x12, 0x02});
    // The step announces 9 bytes, but only two follow.
    EXPECT_FALSE(parse_message_bytes(layer, truncated.data(), truncated.size()));
    // A valid message followed by a byte that starts no complete field.
    std::string trailing = serialized(one_component_layer()) + bytes_of({0x10});
    // The added 10 is the key of the layer number with no value behind it.
    EXPECT_FALSE(parse_message_bytes(layer, trailing.data(), trailing.size()));
    // Nesting of steps beyond the cap.
    Proto::ComponentsStep step;
    // s walks down to the newest step. Each step gets just one child, so the result is a chain 150
    // levels deep below the first.
    Proto::ComponentsStep* s = &step;
    for (int i = 0; i < 150; ++i)
        s = s->add_steps();
    Proto::ComponentsInLayer nested;
    *nested.add_steps() = step;
    const std::string nested_bytes = serialized(nested);
    EXPECT_FALSE(parse_message_bytes(layer, nested_bytes.data(), nested_bytes.size()));
    // More than 64 MiB in one message is refused, though it was written without complaint.
    Proto::ComponentsInLayer big;
    // 65 << 20 is 65 MiB, so the text alone exceeds the limit.
    big.add_steps()->add_components()->set_properties(std::string(65 << 20, 'x'));
    const std::string big_bytes = serialized(big);
    EXPECT_FALSE(parse_message_bytes(layer, big_bytes.data(), big_bytes.size()));
    // An empty stream is an empty message.
    EXPECT_TRUE(parse_message_bytes(layer, "", 0));
    // Earlier calls have put steps into this same object, so zero steps shows that a parse
    // replaces the content instead of adding to it.
    EXPECT_EQ(layer.steps_size(), 0);
}

TEST(ProtoRecords, DcodeAnglesListedOutOfOrderAreFoundEach) {
    KRVProto::DCodeAngles m;
    for (auto [d, a] : {std::pair{10, 90.0}, {20, 45.0}, {15, 30.0}}) {
        KRVProto::Angle* e = m.add_angles();
        e->set_dcodenumber(d);
        e->set_angle(a);
    }
    const std::string bytes = serialized(m);
    DCODE_ANGLES angles;
    angles.read(bytes.data(), bytes.size());
    EXPECT_EQ(angles.angle_of(10), 90.0);
    EXPECT_EQ(angles.angle_of(20), 45.0);
    EXPECT_EQ(angles.angle_of(15), 30.0); // listed out of order: sorted after reading
    // A D-code that is not listed has the angle 0.
    EXPECT_EQ(angles.angle_of(11), 0.0);
    angles.read("", 0);
    // Reading an empty stream drops the angles of the previous read.
    EXPECT_TRUE(angles.empty());
    // The entry announces 5 bytes and has one, which read() reports by throwing where
    // parse_message_bytes returns false.
    const std::string junk = bytes_of({0x0A, 0x05, 0x08});
    EXPECT_THROW(angles.read(junk.data(), junk.size()), std::runtime_error);
}

TEST(ProtoRecords, ProtocDecodesOurBytesAndWeReadItsEncoding) {
    Proto::ComponentsInLayer layer = one_component_layer();
    Proto::ComponentInfo* c = layer.mutable_steps(0)->mutable_components(0);
    c->set_refdesignator("U7");
    c->mutable_center()->set_x(-250);
    c->set_ccwdegrees(90);
    // A step inside a step, so that the decoded text also covers the recursive part of the schema.
    Proto::ComponentsStep* block = layer.mutable_steps(0)->add_steps();
    block->mutable_stepandrepeat()->set_kx(2);
    const std::string text =
        run_protoc("--decode=Proto.ComponentsInLayer", "AllComponents.proto", serialized(layer));
    // The decoded text carries the field names as the schema spells them, so these searches check
    // the names and numbers of the fields together.
    EXPECT_NE(text.find("refDesignator: \"U7\""), std::string::npos) << text;
    EXPECT_NE(text.find("x: -250"), std::string::npos) << text;
    EXPECT_NE(text.find("kx: 2"), std::string::npos) << text;

    const std::string encoded = run_protoc("--encode=KRVProto.Packages", "package.proto",
                                           "packages { name: \"SO8\" units: \"mm\" pitch: 1.27 "
                                           "pins { name: \"1\" outline { point { kind: CENTERCW "
                                           "x: 0.5 } } } }\n");
    KRVProto::Packages packages;
    ASSERT_TRUE(parse_message_bytes(packages, encoded.data(), encoded.size()));
    ASSERT_EQ(packages.packages_size(), 1);
    EXPECT_EQ(packages.packages(0).name(), "SO8");
    // The enum is written by name in the text and read as a number, which ties the two definitions
    // together.
    EXPECT_EQ(packages.packages(0).pins(0).outline().point(0).kind(),
              KRVProto::Package_PointKind_CENTERCW);

    const std::string angles = run_protoc("--encode=KRVProto.DCodeAngles", "DCodeAngle.proto",
                                          "angles { dCodeNumber: 12 angle: 45 }\n");
    DCODE_ANGLES list;
    list.read(angles.data(), angles.size());
    EXPECT_EQ(list.angle_of(12), 45.0);
}
