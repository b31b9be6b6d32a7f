// A drag source for tests under a real X server: a small window in the
// screen's top-left corner that starts a drag of the files named on the
// command line (or, with --record FILE, of a property-data explorer record
// read from FILE) when the mouse is pressed in it, and ends once the drag
// is over: 0 when the target took it, 1 when it did not.
//   dragsource [--record FILE] [FILE...]
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

// The MIME type the program takes a record under.
const char* const kRecordMime = "application/x-quillstone-explorer";

class Source : public QLabel {
public:
    Source(QList<QUrl> urls, QByteArray record) : m_urls(std::move(urls)), m_record(std::move(record))
    {
        setText(QStringLiteral("drag me"));
        setAlignment(Qt::AlignCenter);
        setWindowTitle(QStringLiteral("dragsource"));
        setStyleSheet(QStringLiteral("background: #ffe080; font-size: 18px;"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        if (!m_urls.isEmpty())
            data->setUrls(m_urls);
        if (!m_record.isNull()) {
            data->setData(kRecordMime, m_record);
            // The explorer's own name of the format, as the palettes know it.
            data->setData(QStringLiteral("QuillstoneExplorer"), m_record);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
        QApplication::exit(done == Qt::CopyAction ? 0 : 1);
    }

private:
    QList<QUrl> m_urls;
    QByteArray m_record;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    QByteArray record;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--record" && i + 1 < args.size()) {
            QFile f(args[++i]);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "dragsource: cannot read %s\n", qPrintable(args[i]));
                return 2;
            }
            record = f.readAll();
        } else {
            urls << QUrl::fromLocalFile(QFileInfo(args[i]).absoluteFilePath());
        }
    }
    if (urls.isEmpty() && record.isNull()) {
        std::fprintf(stderr, "usage: dragsource [--record FILE] [FILE...]\n");
        return 2;
    }
    Source source(urls, record);
    source.setGeometry(0, 0, 160, 80);
    source.show();
    return app.exec();
}
