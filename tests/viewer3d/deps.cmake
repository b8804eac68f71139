# The viewer's tests link its reader and its painter, and check the built viewer's version.
target_link_libraries(test_viewer3d PRIVATE osgood_ui)
add_dependencies(test_viewer3d Osgood)
