# HP-GL labels and DXF texts are drawn with the default font, "Roman (Hershey)": the font files
# the build makes.
add_dependencies(test_importers hershey_fonts)
