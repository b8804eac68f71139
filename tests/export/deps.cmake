#The rendering tests read gerbv's PNG output through libpng (Debian libpng-dev).
target_link_libraries(test_export PRIVATE png)
