# The comparison with gerbv reads its PNG renderings (tests only).
find_package(PNG REQUIRED)
target_link_libraries(test_export PRIVATE PNG::PNG)
