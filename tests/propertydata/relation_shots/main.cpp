// The first CSV outline import on a real X server, over a CSV fixture and a
// page view of the host's own: relates columns, edits a replacement, saves
// a rule and pastes the preview onto the page, taking screenshots of both
// tabs and of the replacement editor on the way. Exits 0 when every step
// did what it should.
#include "app/qelView.h"
#include "controls/CFolderFrame.h"
#include "drawing/model/kvoCanvas.h"
#include "drawing/model/kvoCareTaker.h"
#include "drawing/model/kvoDocument.h"
#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoPaper.h"
#include "drawing/model/kvoResource.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "propertydata/CdlgThingSampleCsv.h"
#include "propertydata/PropertyDataRecords.h"
#include "propertydata/RelationDialogs.h"
#include "resources/RelationIds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

// The font and bus libraries keep their caches to the end, as every GUI
// program of ours finds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

// main sets this once, before the first shot; shot appends a slash and the picture's name, so the
// folder has to exist by then.
QString g_shots;
// check counts up here and main turns any count above zero into exit code 1, so a failed step does
// not stop the steps after it.
int g_failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++g_failures;
}

// Keeps the event loop turning for at least that many milliseconds. A plain sleep would leave show
// and paint events undelivered, and the screen picture would miss them.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Takes the whole screen through the external import program after 400 ms of event handling. Both
// tests are needed: the exit code alone does not prove a file, and a picture left by an earlier
// run would satisfy the file test alone.
void shot(const char* name)
{
    settle(400);
    const QString path = g_shots + "/" + name;
    const int code = QProcess::execute("import", {"-window", "root", path});
    check(code == 0 && QFile::exists(path), name);
}

template <typename W>
W* item(QWidget* dialog, int id)
{
    // The cast gives null when the id belongs to a widget of another class. Callers click the
    // result directly, so W has to match the item's real type.
    return qobject_cast<W*>(GetDlgItem(dialog, id));
}

// Passes the dialog's paste on to the page view. While view is null the paste is refused with
// FALSE.
class ViewOutlineHost : public COutlineHost {
public:
    qelView* view = nullptr;
    BOOL PasteOutlineText(const CString& text, int offset) override
    {
        return view ? view->InsertOutlineText(text, offset) : FALSE;
    }
};

void selectItem(CdlgRelatePage* page, const char* name)
{
    // The loop does not stop at a match, so of two rows with the same text the last stays
    // selected. Without a match the selection is left as it was.
    for (int r = 0; r < page->GetRowCount(); ++r)
        if (page->GetRowItemText(r) == CStringFromUtf8(name))
            page->SelectRow(r);
}

} // namespace

int main(int argc, char** argv)
{
    // Unbuffered output keeps the step lines in order with what the import child process prints,
    // and nothing is lost if the run dies halfway.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QApplication app(argc, argv);
    g_shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_shots);
    QTemporaryDir root;
    SetCommonDataFolder(FromQString(root.path()));
    // Every message box is printed and answered with its default, so no box waits for a user
    // during the run.
    SetMessageBoxHook([](const MessageBoxCall& call) {
        std::printf("message: %s\n", ToQString(call.text).toUtf8().constData());
        return DefaultMessageBoxAnswer(call.type);
    });

    // The page view the outline goes onto.
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    if (!factory->FindPrototype(KVO_KIND_PAPER))
        factory->CreateDefaultPrototypes(0);
    kvoResource::LoadCursors();
    qelViewHost viewHost;
    auto top = std::make_unique<QWidget>();
    top->resize(700, 500);
    qelView* view = nullptr;
    auto* frame = new CFolderFrame;
    // The frame calls the lambda to build its inner view, which is how view gets its value; it is
    // used from OnInitialUpdate on.
    frame->Create(top.get(), [&](QWidget* f) { return view = new qelView(f, &viewHost); }, 0, 1);
    frame->resize(700, 500);
    top->move(560, 500);
    top->show();
    auto doc = std::make_unique<kvoDocument>();
    doc->OnNewDocument();
    // An A4 sheet of 210 x 297 mm in tenths of a millimetre.
    const RECT a4{0, 0, 2100, 2970};
    doc->GetCanvas()->GetCurrentPage()->SetPaperRect(&a4);
    view->OnInitialUpdate(doc.get());
    GetCareTaker().Initialize(nullptr, nullptr, nullptr);

    const QString csv = root.filePath("物件.csv");
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        const CString text = CStringFromUtf8("取引態様,所在地,沿線,駅,徒歩,価格\r\n"
                                             "2,東京都港区芝1-2-3,JR山手線,浜松町,5,4980万円\r\n"
                                             "1,横浜市西区みなとみらい,みなとみらい線,新高島,3,6200万円\r\n");
        f.write(text.GetString(), text.GetLength());
    }
    ViewOutlineHost host;
    host.view = view;
    CdlgThingSampleCsv dialog(nullptr, &host);
    dialog.SetCsvPath(FromQString(csv));
    dialog.SetRuleName("新規ルール"_sj);
    dialog.OnInitDialog();
    dialog.move(0, 0);
    dialog.show();
    settle(300);

    // The button relates the selected item of the current page to the selected header, so both
    // selections have to be made before the click. Headers count from 0: header 1 is column [B].
    const auto relate = [&](const char* name, int header) {
        selectItem(dialog.GetCurrentPage(), name);
        dialog.SelectHeader(header);
        item<QPushButton>(&dialog, IDC_TSCSV_RELATE)->click();
    };
    relate("取引態様", 0);
    relate("所在地1", 1);
    relate("交通1(沿線)", 2);
    relate("交通2(駅)", 3);
    relate("交通3(徒歩)", 4);
    check(dialog.GetCurrentPage()->GetItemValue(1) == CStringFromUtf8("東京都港区芝1-2-3"), "relates 所在地1 to [B]");

    // The replacement editor on 取引態様: 2 becomes 仲介.
    selectItem(dialog.GetCurrentPage(), "取引態様");
    // The click below runs a modal dialog and returns when that dialog closes. The timer therefore
    // has to be queued first; it fires inside the dialog's own event loop, fills in row 0 and
    // presses OK.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<CdlgPairItemEdit*>(QApplication::activeModalWidget());
        if (!editor) {
            check(false, "the replacement editor opens");
            return;
        }
        qobject_cast<QLineEdit*>(GetDlgItem(editor->GetRow(0), IDC_PAIR_SEARCH))->setText("2");
        qobject_cast<QLineEdit*>(GetDlgItem(editor->GetRow(0), IDC_PAIR_REPLACE))->setText(QStringLiteral("仲介"));
        editor->move(200, 150);
        shot("relation-replace.png");
        item<QPushButton>(editor, IDOK)->click();
    });
    item<QPushButton>(&dialog, IDC_TSCSV_REPLACE)->click();
    // The first record holds 2 in this column, which the new pair turns into 仲介.
    check(dialog.GetCurrentPage()->GetItemValue(0) == CStringFromUtf8("仲介"), "the replacement applies");
    shot("relation-sale.png");

    item<QTabBar>(&dialog, IDC_TSCSV_TAB)->setCurrentIndex(1);
    shot("relation-rent.png");
    item<QTabBar>(&dialog, IDC_TSCSV_TAB)->setCurrentIndex(0);

    // Queued ahead of the click for the same reason as with the replacement editor. The name typed
    // here becomes the file name checked below.
    QTimer::singleShot(0, [] {
        auto* save = qobject_cast<CdlgSaveRuleName*>(QApplication::activeModalWidget());
        if (!save) {
            check(false, "the save dialog opens");
            return;
        }
        qobject_cast<QLineEdit*>(GetDlgItem(save, IDC_SAVE_RULE_NAME))->setText(QStringLiteral("売買サンプル"));
        item<QPushButton>(save, IDOK)->click();
    });
    item<QPushButton>(&dialog, IDC_TSCSV_SAVE)->click();
    check(QFile::exists(root.filePath("表示ルール/売買サンプル.xml")), "the rule is saved");

    // Counted before the paste, so the check holds whatever the new page already contains.
    const int before = view->GetCurrentPage()->GetChildCount();
    item<QPushButton>(&dialog, IDC_TSCSV_PASTE)->click();
    check(view->GetCurrentPage()->GetChildCount() == before + 1, "one text object is pasted");
    top->raise();
    shot("relation-pasted.png");

    dialog.hide();
    // The view has to let go of the document before the document is destroyed, and the window that
    // holds the view goes last.
    view->SetDocument(nullptr);
    doc.reset();
    top.reset();
    SetMessageBoxHook(nullptr);
    std::printf("%d failure(s)\n", g_failures);
    return g_failures ? 1 : 0;
}
