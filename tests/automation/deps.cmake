# InsertText draws with the default font, "Roman (Hershey)": the font files the build makes.
add_dependencies(test_automation hershey_fonts)
# The bitmap test reads its centre-rule picture with libpng (libpng-dev).
target_link_libraries(test_automation PRIVATE png)
