#pragma once

// The favourites' category dialogs: the manager that adds, renames, moves
// and deletes categories (folders change at once, the order is written when
// it closes), the name dialog it asks with, and the dialog that makes a new
// category for a favourite being filed.

#include "platform/base/Types.h"
#include "platform/text/CString.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

constexpr UINT IDD_FAVORITE_ARRANGE = 465;
constexpr UINT IDD_FAVORITE_FOLDER_NAME = 466;
constexpr UINT IDD_FAVORITE_FOLDER = 371;
constexpr int IDC_FAVORITE_LIST = 801;
constexpr int IDC_FAVORITE_ADD = 1075;
constexpr int IDC_FAVORITE_RENAME = 1205;
constexpr int IDC_FAVORITE_UP = 1206;
constexpr int IDC_FAVORITE_DOWN = 1207;
constexpr int IDC_FAVORITE_DELETE = 800;
constexpr int IDC_FAVORITE_PROMPT = 1211;
constexpr int IDC_FAVORITE_NAME = 784;
constexpr int IDC_FAVORITE_NEW_NAME = 783;
constexpr int IDC_FAVORITE_EXISTING = 723;

// The messages, in UTF-8.
namespace favoritetext {
extern const char* const kEnterName;      // empty name
extern const char* const kForbidden;      // a forbidden character
extern const char* const kExists;         // %s: a name already listed
extern const char* const kCannotMake;     // folder not made or not renamed
extern const char* const kCannotAdd;      // the manager could not add it
extern const char* const kConfirmDelete;  // %s: the category
extern const char* const kNeedOne;        // closing with no category
extern const char* const kIndexNotWritten;
extern const char* const kNotDeleted;     // %s: a folder that stayed
} // namespace favoritetext

// The name checks both name dialogs make: FALSE after telling the user,
// with the edit focused (and selected where the name is at fault).
BOOL CheckCategoryName(QDialog* dialog, QLineEdit* edit, const QListWidget* existing);

class qelFavoriteFolderNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelFavoriteFolderNameDialog(QWidget* parent = nullptr);

    CString m_strName;
    // The names taken already; NULL: no duplicate test.
    const QListWidget* m_pExisting = nullptr;
    CString m_strPrompt;
    CString m_strCaption;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};

class qelFavoriteFolderDialog : public QDialog {
    Q_OBJECT
public:
    // root: the favourites folder; empty takes the program's.
    explicit qelFavoriteFolderDialog(QWidget* parent = nullptr, const CString& root = CString());

    // After OK, the new category, whose folder exists.
    CString m_strName;

public slots:
    void accept() override;

private:
    CString m_strRoot;
    QLineEdit* m_edit;
    QListWidget* m_list;
};

class qelFavoriteArrangeDialog : public QDialog {
    Q_OBJECT
public:
    // rememberedIndex: the category the favourites palette shows, kept
    // pointing at it; NULL takes the program's.
    explicit qelFavoriteArrangeDialog(QWidget* parent = nullptr, const CString& root = CString(),
                                      int* rememberedIndex = nullptr);

    void OnAdd();
    void OnRename();
    void OnMoveUp();
    void OnMoveDown();
    void OnDelete();
    std::vector<CString> GetCategories() const;

public slots:
    void reject() override;
    void done(int result) override;

private:
    void EnableButtons();
    void ClampIndex();
    void Tell(const CString& text, UINT type);

    CString m_strRoot;
    int* m_pIndex;
    int m_nOwnIndex = 0;
    bool m_bWritten = false;
    QListWidget* m_list;
    QPushButton* m_rename;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_delete;
};
