#pragma once

// The editable drop-down with which the bars take numbers ("0.5mm", "45").
// It changes nothing itself: it hands the committed text to its owner through
// the committed signal (the bars' message 0x042C) on a pick from the list, on
// Enter and when the focus leaves it.

#include "platform/text/CString.h"

#include <QComboBox>

class qelNumberComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit qelNumberComboBox(QWidget* parent = nullptr);

    // text in CP932.
    void AddString(const char* text);
    // Selects the first non-empty item of the same value, or appends text
    // as a new item and selects it.
    void SetValueText(const char* text);
    void GetText(CString& out) const;
    int GetCount() const { return count(); }
    // Empties the edit field without touching the list.
    void ClearText();
    BOOL IsActive() const { return m_bActive; }

    // The value of a text as atof reads it: its leading number, else 0.
    static double ValueOf(const char* text);

signals:
    // id: the box's control id; text in CP932.
    void committed(int id, const CString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Send(const CString& text);
    // Enter and leaving the box: a text of no positive value goes as "0.1mm".
    void SendChecked();
    void OnActivated(int index);

    BOOL m_bActive = FALSE;
    // The user typed since the box last showed a value.
    bool m_bEdited = false;
    // Set while the box itself changes its selection.
    bool m_bSetting = false;
};
