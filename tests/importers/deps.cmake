# HP-GL labels and DXF texts are drawn with the default font, "Roman (Hershey)": the font files
# the build makes.
add_dependencies(test_importers hershey_fonts)
# Imported DXF drawings are compared with ezdxf's and LibreCAD's pictures through the export
# tests' PNG reader (libpng-dev).
target_sources(test_importers PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/export/gerbv_render.cpp)
target_link_libraries(test_importers PRIVATE png)
