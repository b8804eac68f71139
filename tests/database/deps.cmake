# The element distance query is checked against CGAL's exact kernel (tests only). Only that file
# takes CGAL's flags, so the folder's other tests keep their compile commands.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/database/distance_exact_oracle_test.cpp
    PROPERTIES COMPILE_OPTIONS "-frounding-math" COMPILE_DEFINITIONS "CGAL_USE_GMPXX=1")
target_link_libraries(test_database PRIVATE gmpxx mpfr gmp)
