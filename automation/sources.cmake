# The command-line client has a main of its own: it is its own program, not part of the core.
list(FILTER CORE_SOURCES EXCLUDE REGEX "/automation/client/")
add_executable(quillon-cmd ${CMAKE_SOURCE_DIR}/automation/client/quillon_cmd.cpp)
target_link_libraries(quillon-cmd PRIVATE quillon_core)
