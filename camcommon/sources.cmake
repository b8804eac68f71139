# The message classes of the component, package and D-code angle records are generated from
# the .proto files of this folder into ${CMAKE_BINARY_DIR}/generated/camcommon.
find_package(Protobuf REQUIRED)
set(camcommon_proto_files
    ${CMAKE_SOURCE_DIR}/camcommon/AllComponents.proto
    ${CMAKE_SOURCE_DIR}/camcommon/package.proto
    ${CMAKE_SOURCE_DIR}/camcommon/DCodeAngle.proto)
set(camcommon_generated_dir ${CMAKE_BINARY_DIR}/generated/camcommon)
file(MAKE_DIRECTORY ${camcommon_generated_dir})
foreach(proto IN LISTS camcommon_proto_files)
    get_filename_component(proto_name ${proto} NAME_WE)
    set(proto_cc ${camcommon_generated_dir}/${proto_name}.pb.cc)
    set(proto_h ${camcommon_generated_dir}/${proto_name}.pb.h)
    add_custom_command(
        OUTPUT ${proto_cc} ${proto_h}
        COMMAND protobuf::protoc --cpp_out=${camcommon_generated_dir}
                -I ${CMAKE_SOURCE_DIR}/camcommon ${proto}
        DEPENDS ${proto} protobuf::protoc
        COMMENT "Generating message classes of ${proto_name}.proto"
        VERBATIM)
    set_source_files_properties(${proto_cc} PROPERTIES COMPILE_OPTIONS "-w")
    list(APPEND CORE_SOURCES ${proto_cc})
endforeach()
# The records need the lite runtime only (optimize_for = LITE_RUNTIME): its static archive where
# it is installed, so that no protocol-buffer library is loaded and bound at every start.
find_library(QUILLON_PROTOBUF_LITE_ARCHIVE NAMES libprotobuf-lite.a)
if(QUILLON_PROTOBUF_LITE_ARCHIVE)
    list(APPEND CORE_LIBS ${QUILLON_PROTOBUF_LITE_ARCHIVE})
else()
    list(APPEND CORE_LIBS protobuf::libprotobuf-lite)
endif()
