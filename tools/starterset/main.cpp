// starterset: writes the program's own starter set.
//   starterset FOLDER [--extra FOLDER]

#include "StarterSet.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Fonts and pictures need a GUI application, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString extra;
    if (argc == 4 && std::strcmp(argv[2], "--extra") == 0)
        extra = QString::fromLocal8Bit(argv[3]);
    else if (argc != 2) {
        std::fputs("usage: starterset FOLDER [--extra FOLDER]\n", stderr);
        return 2;
    }
    return starterset::Generate(QString::fromLocal8Bit(argv[1]), extra) ? 0 : 1;
}
