#include "app/qelAllPageList.h"
#include "app/qelApp.h"
#include "app/qelProgramServices.h"
#include "app/qelStartScreenGlue.h"
#include "controls/CContextMenuAccessible.h"
#include "platform/text/Cp932.h"
#include "platform/ui/FolderListAccessible.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolkitLanguage.h"
#include "propertydata/PropertyDataServices.h"

#include <QApplication>
#include <QStringList>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its caches for the life of the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

namespace {

const char* const kUnnamable = "このプログラムでは扱えない文字が名前に含まれているため、開けません。\n";

// The command line comes as UTF-8 and becomes the program's code page 932
// once, here. A name that code page cannot hold is refused: opening some
// other name in its place would be worse.
bool ConvertArguments(std::vector<CString>& args)
{
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray utf8 = arguments[i].toUtf8();
        std::string cp932;
        if (!Utf8ToCp932Exact(std::string_view(utf8.constData(), size_t(utf8.size())), cp932)) {
            AfxMessageBox(CStringFromUtf8(kUnnamable) + FromQString(arguments[i]), MB_ICONEXCLAMATION);
            return false;
        }
        args.push_back(CString(cp932.c_str()));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    // Before any window: the view and the rulers show their context menus
    // to assistive technology from their first query on.
    InstallContextMenuAccessible();
    InstallFolderListAccessible();
    // Qt's own buttons, file dialogs, dates and numbers speak the program's language.
    InstallToolkitLanguage();
    // The drawing model reaches the property data through this service.
    static CPropertyDataServices propertyData;
    SetPropertyDataServices(&propertyData);
    qelApp app;
    std::vector<CString> args;
    if (!ConvertArguments(args))
        return 1;
    InstallProgramServices(app);
    qelMainFrame::SetPageListFactory(AllPageListFactory());
    app.SetStartScreenRunner([&app](int page, BOOL login, int& code, BOOL& paperChanged) {
        return RunStartScreenDialog(app, page, login, code, paperChanged);
    });
    app.SetCommandLine(std::move(args));
    int result = 1;
    if (!app.InitInstance())
        app.ExitInstance();
    else {
        qtApp.exec();
        result = app.ExitInstance();
    }
    RemoveProgramServices();
    return result;
}
