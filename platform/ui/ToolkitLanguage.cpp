#include "platform/ui/ToolkitLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The file dialogs name types ("Folder", "%1 File") under a context the
// toolkit's Japanese translation lacks; the same words of the file dialog's
// own context are translated there, so they answer for them.
class FileTypeNames : public QTranslator {
public:
    explicit FileTypeNames(const QTranslator& texts) : m_texts(texts) {}

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        return m_texts.translate("QFileDialog", source);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_texts;
};

} // namespace

bool InstallToolkitLanguage()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    static QTranslator texts;
    static FileTypeNames typeNames(texts);
    static const bool loaded = [&japanese] {
        if (!texts.load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            return false;
        QCoreApplication::installTranslator(&texts);
        QCoreApplication::installTranslator(&typeNames);
        return true;
    }();
    return loaded;
}
