// The update run's dialog and its state machine over the component's answers.
#include "cloudsync/CProgressDlg.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncErrorList.h"
#include "cloudsync/SyncLog.h"
#include "platform/cloud/ConflictName.h"
#include "platform/cloud/WebDavSynchronizer.h"
#include "platform/ui/ControlId.h"
#include "platform/ui/MessageBox.h"
#include "resources/NimbrelDialogIds.h"
#include "resources/NimbrelMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

namespace {
// Drives one update as a chain of component calls, where each answer arrives as WM_NIMBREL_NOTIFY
// and OnNotify picks the next step. A synchronise answer goes to ProcessSyncResult, which either
// posts the conflict steps or has the plans rebuilt and moves on through NextType. m_nType is the
// shared state: setting it to 3 stops the run, and later steps check it before starting more work.
// Each new call needs AimSink before it and Called after it; without Called a refusal would leave
// the run without a next step.
constexpr int kCancelAnswerWaitMs = 10000;
// The count goes back to 0 in NextType. With 3, the first three answers with conflicts start the
// conflict steps; a fourth leaves them and moves on.
constexpr int kMaxConflictRounds = 3;
// Each dialog reads this once, in its constructor, so a change does not touch a run that is
// already open.
std::atomic<int> g_planTimeLimitMs {kFloorPlanTimeLimitMs};
int planTimeLimit()
{
    return g_planTimeLimitMs;
}
} // namespace

void SetFloorPlanTimeLimit(int milliseconds)
{
    g_planTimeLimitMs = milliseconds;
}

CProgressDlg::CProgressDlg(QWidget* parent, ISynchronizer* engine, std::shared_ptr<CSynchronizerNotify> sink,
                           SyncResultCheck check)
    : CGroupDialog(IDD_PROGRESS, u"共有データ更新中", IDOK, parent, engine, std::move(sink))
    , m_check(std::move(check))
    , m_nPlanTimeLimitMs(planTimeLimit())
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    SetDlgCtrlID(m_progress, IDC_PROGRESS_BAR);
    m_progress->setAccessibleName(QStringLiteral("進行状況"));
    m_progress->setTextVisible(false);
    m_progress->setMinimumWidth(260);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    SetDlgCtrlID(m_percent, IDC_PROGRESS_TEXT);
    m_percent->setAccessibleName(m_percent->text());
    m_percent->setMinimumWidth(40);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_progress, 1);
    row->addWidget(m_percent);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = MakeButton(IDCANCEL, u"キャンセル");
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (!IsEnded())
            OnCancel();
    });
    // One timer serves all plans of the run; RebuildNextPlan connects its timeout anew for each
    // process.
    m_planTimer = new QTimer(this);
    m_planTimer->setSingleShot(true);
}

CProgressDlg::~CProgressDlg()
{
    if (m_planProgram) {
        // Disconnected before the kill, or the finished signal sent during the wait would call
        // into a dialog that is being destroyed.
        m_planProgram->disconnect(this);
        m_planProgram->kill();
        m_planProgram->waitForFinished(5000);
    }
}

int CProgressDlg::DoModal()
{
    // The first call goes out before the modal loop starts. A refusal is posted, not handled on
    // the spot, so it too is met inside the loop.
    OnInitDialog();
    return CGroupDialog::DoModal();
}

BOOL CProgressDlg::OnInitDialog()
{
    AimSink(kTagSynchronize);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    SetPercent(0);
    m_nType = 1;
    StartSynchronize(1);
    return TRUE;
}

void CProgressDlg::SetPercent(int percent)
{
    m_progress->setValue(percent);
    m_percent->setText(QString::asprintf("%d%%", percent));
    m_percent->setAccessibleName(m_percent->text());
}

void CProgressDlg::StartSynchronize(int type)
{
    // A missing engine is reported like a refused call and so ends up in OnNotify.
    const HRESULT hr = m_pEngine ? m_pEngine->Synchronize(type) : E_FAIL;
    SyncInfo("Synchronize ---> type=%d hr=%x ", type, unsigned(hr));
    Called(hr, kTagSynchronize);
}

// Anything but S_OK counts as refused. The cast through uint32_t keeps the sign bit from spreading
// into a 64-bit WPARAM: 0x80004005 travels as 0x80004005, and WindowProc casts it back to the same
// failure code.
void CProgressDlg::Called(HRESULT hr, int tag)
{
    // A call the component refused brings no answer: take the refusal as
    // the answer, or the run would wait for ever.
    if (hr != S_OK)
        PostMessage(this, WM_NIMBREL_NOTIFY, WPARAM(uint32_t(hr)), tag);
    else
        m_bAnswerPending = true;
}

LRESULT CProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Steps and answers still queued when the dialog ends are dropped here.
    if (IsEnded())
        return 0;
    switch (message) {
    case WM_NIMBREL_NOTIFY:
        // Progress is no answer: the call is still under way, so m_bAnswerPending stays set.
        if (int(lParam) == kTagProgress) {
            OnProgress(int(wParam));
        } else {
            m_bAnswerPending = false;
            OnNotify(HRESULT(uint32_t(wParam)), int(lParam));
        }
        break;
    case WM_NIMBREL_UPDATEFILES_STEP: ResolveConflicts(); break;
    case WM_NIMBREL_COMMITFILES_STEP: CommitConflicts(); break;
    default: break;
    }
    return 0;
}

void CProgressDlg::OnProgress(int percent)
{
    // Only the end of a type shows 100.
    SetPercent(std::clamp(percent, 0, 99));
}

void CProgressDlg::OnNotify(HRESULT hr, int tag)
{
    switch (tag) {
    case kTagSynchronize:
        SyncInfo("Synchronize <--- type=%d hr=%x ", m_nType, unsigned(hr));
        ProcessSyncResult(hr);
        SetPercent(100);
        // ProcessSyncResult may have changed the type or started a rebuild. While the floor-plan
        // program runs, the end is left to the step that follows the last plan.
        if (m_nType >= 3 && m_plansToRebuild.empty() && !m_planProgram)
            Finish();
        break;
    case kTagUpdateFiles:
        SyncInfo("UpdateFiles <--- type=%d hr=%x ", m_nType, unsigned(hr));
        // Once the type is 3 the code is not checked any more; the answer merely ends the run.
        if (m_nType < 3 && !m_check(false, hr, CStringW()))
            m_nType = 3;
        if (m_nType >= 3)
            Finish();
        else
            PostMessage(this, WM_NIMBREL_COMMITFILES_STEP, 0, 0);
        break;
    case kTagCommitFiles:
        // Adding 1 tells the types apart: type 1 becomes 2, passes the test below and starts over
        // with the plans, while type 2 becomes 3 and the run ends. A code that m_check refuses
        // ends it as well.
        if (m_nType < 3)
            m_nType = m_check(false, hr, CStringW()) ? m_nType + 1 : 3;
        if (m_nType >= 3) {
            Finish();
            break;
        }
        // Ours went up: the floor plans again, which brings what the
        // commit changed.
        m_nType = 1;
        AimSink(kTagSynchronize);
        StartSynchronize(1);
        break;
    default: break;
    }
}

void CProgressDlg::Finish()
{
    EndDialog();
}

void CProgressDlg::ProcessSyncResult(HRESULT hr)
{
    if (m_nType > 2)
        return;
    if (!m_check(true, hr, CStringW())) {
        m_nType = 3;
        return;
    }
    // No list is read for S_FALSE, yet plans fetched by ResolveConflicts in an earlier round may
    // still wait in m_arrivedPlans, so the rebuild step is not skipped.
    if (hr == S_FALSE) {
        PostProcessFloorPlans([this] { NextType(); });
        return;
    }
    const std::shared_ptr<ISyncFileList> list = m_pSink ? m_pSink->GetFileList() : nullptr;
    if (!list) {
        // Nothing to go through; stopping here would leave the run waiting.
        PostProcessFloorPlans([this] { NextType(); });
        return;
    }
    int count = 0;
    list->GetCount(&count);
    SyncInfo(" GetFileListPtr fileCount= %d", count);
    m_conflicts.clear();
    const CStringW errorList = GetSyncErrorListPath();
    // Each type 1 pass that has a list starts the error list afresh; type 2 adds to what is there.
    if (m_nType == 1) {
        QFile::remove(errorList.ToQString());
        NotePlansToRebuild(*list);
    }
    bool conflicts = false;
    for (int i = 0; i < count; ++i) {
        CStringW name;
        HRESULT result = S_OK;
        int conflict = 0, revision = 0;
        const HRESULT hrName = list->GetFileName(i, &name);
        SyncInfo(" GetFileName ---> hr=%x", unsigned(hrName));
        const HRESULT hrResult = list->GetLastResult(i, &result);
        SyncInfo(" GetLastResult ---> hr=%x", unsigned(hrResult));
        const HRESULT hrConflict = list->GetConflict(i, &conflict, &revision);
        SyncInfo(" GetConflict ---> hr=%x", unsigned(hrConflict));
        if (hrName == S_OK)
            SyncInfo(" name=%s result=%x conflict=%x revision=%d", name.ToUtf8().c_str(), unsigned(result),
                     unsigned(conflict), revision);
        else
            SyncInfo(" name=null result=%x conflict=%x revision=%d", unsigned(result), unsigned(conflict), revision);
        // This test stands before the result codes, so it also holds back an entry whose result is
        // S_OK. An empty name passes it and is dealt with by the branches below.
        if (result == SYNC_E_BAD_NAME
            || (!name.IsEmpty() && !WebDavSynchronizer::IsPlainName(m_nType, name.ToUtf8()))) {
            // Never joined to a path nor handed to a program: only listed.
            SyncInfo(" not a plain name: %s", name.ToUtf8().c_str());
            ListSyncError(name);
            continue;
        }
        if (result == S_OK || result == S_FALSE)
            continue;
        if (result == SYNC_E_TOO_MANY_RULES) {
            SyncInfo(" more reading rules than this computer takes: %s is held back", name.ToUtf8().c_str());
            ListSyncError(name);
            continue;
        }
        // A named plan that fails this way is listed and the loop goes on. The same code for a
        // reading rule or a nameless entry goes to m_check, which can stop the run.
        if (m_nType == 1 && !name.IsEmpty() && result == E_UNEXPECTED) {
            ListSyncError(name);
        } else if (result == SYNC_E_CONFLICT && name.IsEmpty()) {
            // Without a name there is nothing to set aside or fetch.
            SyncInfo(" a conflict without a name is left alone");
        } else if (result == SYNC_E_CONFLICT) {
            m_conflicts.push_back({name, CStringW(), conflict, false});
            conflicts = true;
        } else if (!m_check(true, result, name)) {
            // One refused code gives up the rest of the list and the conflicts gathered so far;
            // OnNotify then sees type 3 and finishes.
            m_nType = 3;
            return;
        }
    }
    // Conflicts that come back round after round (a copy that cannot be
    // made) are left for the next run rather than asked about for ever.
    if (conflicts && ++m_nConflictRounds <= kMaxConflictRounds) {
        // Reset for each round, so that CommitConflicts can tell whether this round sent the
        // component anything.
        m_bSettled = false;
        PostMessage(this, WM_NIMBREL_UPDATEFILES_STEP, 0, 0);
        return;
    }
    if (conflicts)
        SyncInfo(" conflicts of type %d are left for the next run", m_nType);
    PostProcessFloorPlans([this] { NextType(); });
}

void CProgressDlg::NextType()
{
    if (m_nType > 2) {
        // Cancelled while the plans were rebuilt.
        Finish();
        return;
    }
    // Type 1 becomes 2 and starts the reading rules; type 2 becomes 3 and ends the run.
    ++m_nType;
    m_nConflictRounds = 0;
    if (m_nType < 3) {
        AimSink(kTagSynchronize);
        StartSynchronize(m_nType);
    } else {
        Finish();
    }
}

void CProgressDlg::ListSyncError(const CStringW& name)
{
    const CStringW path = GetSyncErrorListPath();
    // Once per name: a plan may fail in more than one way.
    QFile current(path.ToQString());
    // The first field is matched with its tab and from the start of a line, so a field A1 is not
    // found in a line that begins with A10.
    const QByteArray lead = QByteArray::fromStdString(SyncErrorLine(name, 0)).split('\t').front() + '\t';
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray content = current.readAll();
        if (content.startsWith(lead) || content.contains("\n" + lead))
            return;
    }
    if (!AppendSyncError(path, name))
        SyncInfo("the sharing-error list %s could not be written", path.ToUtf8().c_str());
}

void CProgressDlg::ResolveConflicts()
{
    const int type = m_nType;
    std::vector<CStringW> existing;
    const QDir folder(GetDataTypeFolder(type).ToQString());
    // Hidden and system entries are listed too, since they take up names that a new copy could
    // collide with.
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        existing.push_back(CStringW(entry.toStdU16String()));
    std::vector<CStringW> names;
    for (SyncConflict& c : m_conflicts) {
        // Conflicts to be committed are left for CommitConflicts, which runs after this step.
        if (c.conflict != SYNC_CONFLICT_KEEP_LOCAL_COPY)
            continue;
        // Before the copy: a save made from now on must not be replaced by
        // the group's copy.
        const HRESULT noted = m_pEngine->NoteSetAside(type, c.fileName);
        if (noted != S_OK) {
            SyncInfo("NoteSetAside --->type=%d fileName=%s hr=%x: left for the next run", type,
                     c.fileName.ToUtf8().c_str(), unsigned(noted));
            continue;
        }
        const QString local = folder.filePath(c.fileName.ToQString());
        if (QFileInfo::exists(local)) {
            c.newName = MakeConflictName(type, c.fileName, existing);
            // Without its copy the local edit would be lost to the group's.
            if (!CopyAside(c)) {
                SyncInfo("setting %s aside failed: it stays as it is", c.fileName.ToUtf8().c_str());
                continue;
            }
        } else {
            // Deleted here: nothing to keep, the group's copy comes back.
            SyncInfo("%s is not here: only the group's copy is fetched", c.fileName.ToUtf8().c_str());
        }
        // Marks a conflict whose group copy is about to be fetched; those skipped above keep
        // false. A fetched floor plan also joins the plans to rebuild.
        c.flag = true;
        names.push_back(c.fileName);
        if (type == SYNC_TYPE_FLOORPLAN)
            m_arrivedPlans.push_back(c.fileName);
    }
    // With nothing to fetch, m_bSettled stays false, and CommitConflicts moves on to the next type
    // unless it has something to commit.
    if (names.empty()) {
        PostMessage(this, WM_NIMBREL_COMMITFILES_STEP, 0, 0);
        return;
    }
    m_bSettled = true;
    AimSink(kTagUpdateFiles);
    const HRESULT hr = m_pEngine->UpdateFiles(type, names, 1);
    SyncInfo("UpdateFiles --->type=%d file count =%d hr=%x", type, int(names.size()), unsigned(hr));
    Called(hr, kTagUpdateFiles);
}

void CProgressDlg::CommitConflicts()
{
    const int type = m_nType;
    std::vector<CStringW> names;
    for (const SyncConflict& c : m_conflicts)
        if (c.conflict == SYNC_CONFLICT_COMMIT)
            names.push_back(c.fileName);
    if (names.empty() && !m_bSettled) {
        // Nothing was settled: synchronising again would bring the same.
        SyncInfo(" conflicts of type %d are left for the next run", type);
        PostProcessFloorPlans([this] { NextType(); });
        return;
    }
    // The group's copies were fetched but there is nothing of ours to commit: the same type is
    // synchronised again to see what is left.
    if (names.empty()) {
        AimSink(kTagSynchronize);
        StartSynchronize(type);
        return;
    }
    m_bSettled = true;
    AimSink(kTagCommitFiles);
    const HRESULT hr = m_pEngine->CommitFiles(type, names, 1);
    SyncInfo("CommitFiles --->type=%d file count =%d hr=%x", type, int(names.size()), unsigned(hr));
    Called(hr, kTagCommitFiles);
}

void CProgressDlg::OnCancel()
{
    SyncInfo("UpdateFiles\tキャンセル");
    m_bCancel = 1;
    const HRESULT hr = m_pEngine ? m_pEngine->CancelUpdate() : S_OK;
    // With type 3 an answer still to come starts no new work and ends the dialog in OnNotify.
    m_nType = 3;
    // A plan being rebuilt ends first; the dialog ends after it.
    if (m_check(false, hr, CStringW()) && !m_planProgram && !(m_bWaitForAnswer && m_bAnswerPending))
        Finish();
}

void CProgressDlg::CancelAndWait()
{
    // Set before OnCancel, which reads it to decide whether to finish at once or leave that to the
    // pending answer.
    m_bWaitForAnswer = true;
    OnCancel();
    // A component that never answers does not hold the program.
    QTimer::singleShot(kCancelAnswerWaitMs, this, [this] { Finish(); });
}
