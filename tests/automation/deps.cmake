# InsertText draws with the default font, "Roman (Hershey)": the font files the build makes.
add_dependencies(test_automation hershey_fonts)
