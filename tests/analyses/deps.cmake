# The copper compare is checked against Clipper's exclusive or (libpolyclipping-dev, tests only).
find_library(POLYCLIPPING_LIBRARY polyclipping REQUIRED)
target_link_libraries(test_analyses PRIVATE ${POLYCLIPPING_LIBRARY})
