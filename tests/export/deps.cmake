#The rendering tests read gerbv's PNG output through libpng.
find_package(PNG REQUIRED) target_link_libraries(test_export PRIVATE PNG::PNG)
