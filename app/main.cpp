#include "app/qelApp.h"
#include "propertydata/PropertyDataServices.h"

#include <QApplication>
#include <QStringList>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its caches for the life of the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    // The drawing model reaches the property data through this service.
    static CPropertyDataServices propertyData;
    SetPropertyDataServices(&propertyData);
    qelApp app;
    std::vector<CString> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(FromQString(arguments[i]));
    app.SetCommandLine(std::move(args));
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    qtApp.exec();
    return app.ExitInstance();
}
