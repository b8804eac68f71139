# The copper compare is checked against Clipper's exclusive or (libpolyclipping-dev, tests only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(test_analyses PRIVATE ${POLYCLIPPING_LIBRARY})
# The copper area of a real layer is checked against gerbv's picture of it through the export
# tests' PNG reader (libpng, Debian libpng-dev).
target_sources(test_analyses PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_analyses PRIVATE png)
