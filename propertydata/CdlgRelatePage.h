#pragma once

// A relation page of the first CSV outline import: the outline items of one
// kind of transaction, each with the CSV column related to it and the value
// of the chosen record, and the presets 戸建て, マンション and 土地.

#include "platform/base/Types.h"
#include "platform/text/CString.h"
#include "propertydata/RelationRuleSet.h"

#include <QWidget>

#include <array>

class QRadioButton;
class QTreeWidget;

// What a page asks of the dialog that holds it.
class RelatePageOwner {
public:
    virtual ~RelatePageOwner() = default;
    virtual void UpdatePreview() = 0;
    virtual void UpdateButtons() = 0;
};

struct OutlineItemRow {
    CString name;
    CString column;   // the column letters of the related CSV column; empty for none
    CString value;
    CString unit;
    CString format;   // "***" stands for the value
    bool shown = false;
    bool lineStart = false;
};

// One entry of the fixed item lists: name, display format and unit (UTF-8).
struct OutlineItemDef {
    const char* name;
    const char* format;
    const char* unit;
};

constexpr int kSaleItemCount = 61;
constexpr int kRentItemCount = 35;

// The presets of the sale list, in the order of the buttons, then the rent one.
enum RelatePreset { kPresetHouse = 0, kPresetMansion = 1, kPresetLand = 2, kPresetRent = 3 };

const OutlineItemDef& SaleItemDef(int i);
const OutlineItemDef& RentItemDef(int i);
// Whether the preset shows sale item i.
bool PresetShows(RelatePreset preset, int i);

class CdlgRelatePage : public QWidget {
    Q_OBJECT
public:
    CdlgRelatePage(QWidget* parent, RelatePageOwner* owner);

    // 0: the sale list with the 戸建て preset; 1: the rent list, its 35 items
    // shown and the preset buttons hidden.
    void Init(int mode);
    int GetMode() const { return m_nMode; }

    void OnHouse();
    void OnMansion();
    void OnLand();
    void ApplyRentPreset();
    void ShowTypeButtons(bool show);

    void RefreshList();
    void AddItemRow(int i);
    void UpdateItemRow(int i);
    void SetSelectedValue(const CString& value);
    void SetSelectedColumn(const CString& column);
    // The item of the selected row, or -1.
    int FindSelectedItem() const;
    // The replacement editor on the selected item's pairs; 1 after OK.
    int EditReplaceRules(RelationRuleItems& items);

    const CString& GetItemName(int i) const { return m_items[size_t(i)].name; }
    const CString& GetItemFormat(int i) const { return m_items[size_t(i)].format; }
    const CString& GetItemValue(int i) const { return m_items[size_t(i)].value; }
    const CString& GetItemColumn(int i) const { return m_items[size_t(i)].column; }
    const CString& GetItemUnit(int i) const { return m_items[size_t(i)].unit; }
    void SetItemValue(int i, const CString& value) { m_items[size_t(i)].value = value; }
    void SetItemColumn(int i, const CString& column) { m_items[size_t(i)].column = column; }
    bool IsItemShown(int i) const { return m_items[size_t(i)].shown; }
    bool IsLineStart(int i) const { return m_items[size_t(i)].lineStart; }

    // The selected list row, or -1; texts of a row's three columns.
    int GetSelectedRow() const;
    void SelectRow(int row);
    CString GetSelectedItemText(int column = 0) const;
    CString GetRowItemText(int row, int column = 0) const;
    int GetRowCount() const;

    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }
    int GetFocusedRow() const { return m_nFocusedRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetItemList(int mode);
    void ApplyPreset(RelatePreset preset);
    int RowOfItem(int i) const;
    int ItemOfRow(int row) const;
    void WriteRow(int row, int i);

    RelatePageOwner* m_pOwner;
    QTreeWidget* m_pList = nullptr;
    std::array<OutlineItemRow, kSaleItemCount> m_items;
    int m_nFocusedRow = -1;
    bool m_bActive = false;
    int m_nMode = 0;
    QRadioButton* m_pHouse = nullptr;
    QRadioButton* m_pMansion = nullptr;
    QRadioButton* m_pLand = nullptr;
};
