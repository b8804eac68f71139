// Osgood, the 3-D board viewer: `Osgood [folder-or-zip]` shows the board of the 3-D viewer data
// that the main program writes (3DView > Loaded Data passes its generated folder); without an
// argument it shows the built-in sample. `Osgood --version` prints the version and ends.
#include "viewer3d/osgood_version.h"
#include "viewer3d/ui/OsgoodWindow.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            // The version record, so that it stays in the executable for the main program.
            std::printf("%s %s\n", k_osgood_name,
                        std::strstr(k_osgood_version_info, k_osgood_version) ? k_osgood_version
                                                                             : "?");
            return 0;
        }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(k_osgood_name);
    OsgoodWindow window;
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.open_data(args.at(1));
    else
        window.show_sample();
    return app.exec();
}
