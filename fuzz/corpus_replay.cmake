# The committed fuzz corpora replayed in the ordinary test run: one driver (corpus_replay.cpp),
# built with the ordinary compiler and no sanitizers, holds the target of every folder of
# fuzz/corpus/, each compiled with its LLVMFuzzerTestOneInput renamed; one test per corpus runs
# every file of it once. A crash, an abort of a target's own check or a file that runs past its
# time limit fails the test, naming the file. The sanitizer replay of the same corpora is
# scripts/replay_fuzz_corpus.sh (it needs the clang-built targets).
file(GLOB quillon_corpus_folders LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/fuzz/corpus/*)
set(quillon_replay_sources ${CMAKE_SOURCE_DIR}/fuzz/corpus_replay.cpp)
set(quillon_replay_list "")
set(quillon_replay_names "")
foreach(folder ${quillon_corpus_folders})
    if(NOT IS_DIRECTORY ${folder})
        continue()
    endif()
    get_filename_component(target ${folder} NAME)
    # The target's source, by the table of fuzz/CMakeLists.txt.
    file(STRINGS ${CMAKE_SOURCE_DIR}/fuzz/CMakeLists.txt line REGEX "^    ${target} [a-z_0-9]+\\.cpp")
    if(NOT line)
        message(FATAL_ERROR "fuzz/corpus/${target}: no such target in fuzz/CMakeLists.txt")
    endif()
    string(REGEX REPLACE "^    ${target} ([a-z_0-9]+\\.cpp).*" "\\1" source "${line}")
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay/${target}.cpp)
    # A copy per target: two targets may share a source (with different definitions).
    configure_file(${CMAKE_SOURCE_DIR}/fuzz/${source} ${copy} COPYONLY)
    set_source_files_properties(${copy} PROPERTIES COMPILE_DEFINITIONS
        "LLVMFuzzerTestOneInput=${target}_replay_one")
    list(APPEND quillon_replay_sources ${copy})
    string(APPEND quillon_replay_list "QUILLON_REPLAY_TARGET(${target})\n")
    list(APPEND quillon_replay_names ${target})
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay/fuzz_replay_targets.h.in "${quillon_replay_list}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay/fuzz_replay_targets.h.in
    ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay/fuzz_replay_targets.h COPYONLY)
add_executable(fuzz_corpus_replay ${quillon_replay_sources})
target_include_directories(fuzz_corpus_replay PRIVATE ${CMAKE_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay)
target_link_libraries(fuzz_corpus_replay PRIVATE quillon_core)
# Each target's files depend on the shape of its own source, not on the others'.
set_target_properties(fuzz_corpus_replay PROPERTIES UNITY_BUILD OFF)
foreach(target ${quillon_replay_names})
    add_test(NAME fuzz_corpus_${target}
        COMMAND fuzz_corpus_replay ${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target} --seconds 20)
    # Inputs write their files under TMPDIR: a folder of the build's own.
    set_tests_properties(fuzz_corpus_${target} PROPERTIES TIMEOUT 120
        ENVIRONMENT "TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/fuzz_replay")
endforeach()
