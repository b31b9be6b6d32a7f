// Times the program's save (a temporary file copied over the target) and
// its autosave of a generated document of 10,000 objects, beside the
// drawing library's own save of the same document.

#include "BenchSupport.h"
#include "KzbGenerate.h"

#include "app/qelApp.h"
#include "app/qelDocument.h"
#include "platform/system/FileSystem.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Settings, temporary files and the log stay in the benchmark's folder.
    setenv("BRINKELT_ROOT", dir.path().toLocal8Bit().constData(), 1);
    QApplication qapp(argc, argv);
    qelApp app;
    const CString root = FromQString(dir.path());
    app.m_strUserDataFolder = root + "/";
    app.UseUserSettingsFile();
    app.m_strMyDocuments = root;
    app.m_strDocFolder = app.m_strMainDocFolder = root;
    CreateFolderTree(root + "/autosave");
    app.m_strAutoSavePath = root + "/autosave/" + "自動保存_"_sj;
    app.m_nAutoSaveInterval = 300000;

    qelDocument doc;
    doc.OnNewDocument();
    kzb::GenerateOptions options;
    options.objects = 10000;
    options.pages = 10;
    options.seed = 1;
    const int made = kzb::Generate(doc, options);

    const int rounds = 5;
    double library = 0, save = 0, autosave = 0;
    for (int i = 0; i < rounds; ++i) {
        auto t = std::chrono::steady_clock::now();
        if (!doc.kvoDocument::OnSaveDocument(root + "/library.kzb"))
            return 1;
        library += Seconds(t);
        t = std::chrono::steady_clock::now();
        if (!doc.DoSave(root + "/program.kzb"))
            return 1;
        save += Seconds(t);
        t = std::chrono::steady_clock::now();
        doc.AutoSave();
        autosave += Seconds(t);
    }
    std::printf("%d objects, mean of %d rounds\n", made, rounds);
    std::printf("%-34s %8.3f s\n", "library save (kvoDocument)", library / rounds);
    std::printf("%-34s %8.3f s\n", "program save (temporary + copy)", save / rounds);
    std::printf("%-34s %8.3f s\n", "autosave", autosave / rounds);
    return 0;
}
