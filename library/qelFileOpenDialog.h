#pragma once

// The dialog of every prompt to open a document: a folder tree on the left,
// the current folder's sub-folders and documents as picture tiles on the
// right, six at a time, and the chosen document's paper and properties.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

#include <memory>
#include <vector>

class CColorEdit;
class CDibImage;
class CDibWnd;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class qelFolderTree;
struct FileDialogCall;

class qelFileOpenDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTiles = 6;

    explicit qelFileOpenDialog(QWidget* parent = nullptr);
    ~qelFileOpenDialog() override;

    void SetInitialFolder(const char* folder) { m_strInitialFolder = folder ? folder : ""; }
    // IDOK after OK, Enter or a double-click on a document; else IDCANCEL.
    int DoModal();
    const char* GetPathName() const { return m_strPathName; }

    // The application's prompt for a document to open: this dialog from the
    // call's folder, or the scripted answer when tests script the dialogs.
    // FALSE when nothing was chosen.
    static BOOL PromptForDocument(const FileDialogCall& call, CString& chosen);

    // --- the steps of the dialog, reached by its controls ---
    BOOL OnInitDialog();
    void OnFolderChanged(int id, const CString& folder);
    BOOL ScanFolder(const CString& folder);
    void FillTiles(int page);
    void SelectTile(int k);
    // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION or
    // SB_THUMBTRACK with its position.
    void OnVScroll(int code, int pos);
    void OnTileDoubleClicked(int k);
    void OnOK();

    int GetEntryCount() const { return int(m_entries.size()); }
    int GetPageCount() const { return (GetEntryCount() + kTiles - 1) / kTiles; }
    int GetSelectedIndex() const { return m_nSelected; }
    const CString& GetEntryName(int i) const { return m_entries[size_t(i)].name; }
    const CString& GetCurrentFolder() const { return m_strCurrentFolder; }
    qelFolderTree* GetTree() const { return m_pTree; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        CString name;
        CString path;
        bool folder = false;
    };

    void BuildControls();
    void SetBoxesToWindowColours();
    std::unique_ptr<CDibImage> MakeFolderTile() const;
    void ConfigureScrollBar();
    void EnterSelectedFolder();
    static void ShowName(QLineEdit* box, const QString& name);
    int TileOf(const QObject* watched) const;
    void ClearTiles();

    CString m_strPathName;
    CString m_strInitialFolder;
    CString m_strCurrentFolder;
    int m_nSelected = -1;
    // Index i of the three is one entry.
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<CDibImage>> m_thumbnails;
    std::vector<CString> m_infos;

    CColorEdit* m_pPathBox = nullptr;
    qelFolderTree* m_pTree = nullptr;
    QWidget* m_pTileFrame = nullptr;
    CDibWnd* m_tiles[kTiles] = {};
    QLineEdit* m_names[kTiles] = {};
    QScrollBar* m_pScroll = nullptr;
    QPlainTextEdit* m_pInfoBox = nullptr;
};

// Scroll codes of OnVScroll.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
