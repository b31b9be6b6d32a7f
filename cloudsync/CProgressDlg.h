#pragma once

// The update run: a modal progress dialog that synchronises the floor plans
// (type 1), then the reading rules (type 2), sets local edits that conflict
// with the group's aside under new names, has the floor-plan program rebuild
// the plans that arrived, and lists the plans whose sharing failed.
//
// Type 0 before the start, 1 or 2 for the type in work, 3 when the run is
// over (finished, stopped by a refused code, or cancelled); type 3 ends the
// dialog at the next answer. A conflict detour runs 1136 (set aside, fetch
// the group's copies: UpdateFiles), 1137 (commit ours: CommitFiles) and
// synchronises the type again.

#include "cloudsync/GroupDialogs.h"

#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QProcess;
class QProgressBar;
class QTimer;

struct SyncConflict {
    CStringW fileName;
    CStringW newName;
    int conflict = SYNC_CONFLICT_NONE;
    bool flag = false;
};

// CheckSyncResult over the main program's window: with or without the
// engine and sink, the code and the file name it concerns.
using SyncResultCheck = std::function<bool(bool withEngine, HRESULT hr, const CStringW& fileName)>;

// The floor-plan program gets this long per plan before it is stopped.
constexpr int kFloorPlanTimeLimitMs = 120000;
// For the runs made from now on; tests and the benchmark shorten it.
void SetFloorPlanTimeLimit(int milliseconds);

class CProgressDlg : public CGroupDialog {
public:
    CProgressDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink,
                 SyncResultCheck check);
    ~CProgressDlg() override;

    // Shows the dialog, starts the run and returns IDOK when it is over.
    int DoModal();
    BOOL OnInitDialog();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Cancels as キャンセル does, but ends only once the component has
    // answered the call under way, so that the answer reaches no one else.
    void CancelAndWait();
    int Type() const { return m_nType; }
    bool IsCancelled() const { return m_bCancel != 0; }
    const std::vector<SyncConflict>& Conflicts() const { return m_conflicts; }

    void ProcessSyncResult(HRESULT hr);
    void ResolveConflicts();
    void CommitConflicts();
    // Sets the local copy of the conflict aside under its new name and
    // shares it; false when the copy could not be made.
    bool CopyAside(const SyncConflict& conflict);

protected:
    void OnCancel() override;

private:
    void OnNotify(HRESULT hr, int tag) override;
    void OnProgress(int percent);
    void SetPercent(int percent);
    void StartSynchronize(int type);
    // Aims the sink and notes the call under way; false when refused.
    void Called(HRESULT hr, int tag);
    // The type is done: the next one, or the end.
    void NextType();
    void Finish();

    // Rebuilds the plans that arrived during the type, one after the other,
    // then runs `then`; at once when there is nothing to rebuild.
    void PostProcessFloorPlans(std::function<void()> then);
    void NotePlansToRebuild(const ISyncFileList& list);
    void RebuildNextPlan();
    void PlanDone(const CStringW& plan, const char* failure);
    void ListSyncError(const CStringW& name);

    SyncResultCheck m_check;
    int m_bCancel = 0;
    int m_nType = 0;
    bool m_bAnswerPending = false;
    // Whether the conflict step sent anything to the component.
    bool m_bSettled = false;
    int m_nConflictRounds = 0;
    bool m_bWaitForAnswer = false;
    std::vector<SyncConflict> m_conflicts;
    // Plans that arrived during type 1, from its file lists and through
    // UpdateFiles: rebuilt when the type ends.
    std::vector<CStringW> m_arrivedPlans;

    std::vector<CStringW> m_plansToRebuild;
    std::function<void()> m_afterPlans;
    QPointer<QProcess> m_planProgram;
    QTimer* m_planTimer = nullptr;
    CStringW m_currentPlan;
    int m_nPlanTimeLimitMs;

    QProgressBar* m_progress;
    QLabel* m_percent;
};

// Copies a plan folder with its sub-folders; the plan file (a name with
// ".rpz" after its first character) takes the target folder's name.
bool CopyPlanFolder(const CStringW& source, const CStringW& target);
