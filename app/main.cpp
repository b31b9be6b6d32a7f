#include "app/qelMainFrame.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qelMainFrame frame;
    frame.show();
    return app.exec();
}
