#pragma once

// "保存設定": whether and how often the document is saved on its own (1 to
// 60 minutes), and whether the last-used folders outlive the program.

#include "platform/base/Types.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class qelApp;
class qelDocumentHost;

class qelAutoSaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit qelAutoSaveDialog(QWidget* parent = nullptr);

    // 0 turns autosave off and shows 10 minutes; otherwise whole minutes
    // from 1 to 60.
    void SetInterval(int ms);
    // 0 when off, else the minutes in milliseconds.
    int GetInterval() const;
    // 0: back to the standard folders at start; 1: folders remembered.
    void SetFolderOption(int option);
    int GetFolderOption() const;

    int DoModal();

    void OnAutoSaveClicked();
    // Refuses a value that is not a whole number from 1 to 60.
    void OnIntervalKillFocus();

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMinutes(int minutes);

    QCheckBox* m_check;
    QLineEdit* m_edit;
    QScrollBar* m_spin;
    QLabel* m_label;
    QLabel* m_unit;
    QRadioButton* m_reset;
    QRadioButton* m_keep;
    int m_nMinutes = 10;
    bool m_bChecking = false;
};

// The autosave-settings command: the timer stops while the dialog is open;
// OK stores interval and folder option in the settings; the timer runs
// again when the interval is above 0.
void RunAutoSaveSettings(qelApp& app, qelDocumentHost* host, QWidget* parent);
