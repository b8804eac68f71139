# The rendering tests and the comparison with gerbv read its PNG output through libpng
# (Debian libpng-dev).
target_link_libraries(test_export PRIVATE png)
# The hostile-input runs start the program itself.
add_dependencies(test_export quillon)
