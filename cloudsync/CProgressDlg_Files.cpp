// The update run's work on the type folders: local edits set aside under a
// new name, and the floor-plan program run on the plans that arrived.
#include "cloudsync/CProgressDlg.h"

#include "cloudsync/CNimbrelDlg.h"
#include "cloudsync/NimbrelSettings.h"
#include "cloudsync/SyncErrorList.h"
#include "cloudsync/SyncLog.h"
#include "platform/cloud/WebDavSynchronizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace {

// Handles the run's files: local data in conflict is copied aside, and arrived plans are rebuilt
// one process at a time. NotePlansToRebuild and ResolveConflicts fill m_arrivedPlans,
// PostProcessFloorPlans makes it a queue, RebuildNextPlan starts the program for the first entry,
// and PlanDone cleans up and schedules the next. m_planProgram is the process that counts, and
// callbacks from another one are ignored. When the queue is empty or the run is cancelled, the
// stored continuation hands control back to the state machine.
const char16_t* const kStoreyFiles[] = {u"方位.qvt", u"1階.qvt", u"2階.qvt", u"3階.qvt", u"4階.qvt"};

// Replaces `target` with a copy of `source`; the old target goes only once
// the copy is whole. The copy is written under a new name of its own beside
// the target, never over a file of the user's.
bool copyOver(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    qint64 n = 0;
    while ((n = in.read(buffer, sizeof buffer)) > 0)
        if (out.write(buffer, n) != n)
            break;
    // One test covers both failures: a read error leaves n at -1, and a short write breaks out
    // with n above 0. Only the end of the file gives 0.
    if (n != 0) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// The floor-plan program when one is installed: its folder is there. No
// folder means none was set up, which is usual where it does not run.
bool floorPlanProgram(QString& program)
{
    if (ReadDirectoriesValue("InstallDir").IsEmpty())
        return false;
    program = GetVorlanProgramPath().ToQString();
    // The folder is tested, not the program file. If the file is missing, the start fails later
    // and the plan is listed as an error.
    return QFileInfo(QFileInfo(program).absolutePath()).isDir();
}

} // namespace

bool CopyPlanFolder(const CStringW& source, const CStringW& target)
{
    const QDir from(source.ToQString());
    const QString to = target.ToQString();
    if (!from.exists() || !QDir().mkpath(to))
        return false;
    // Taken from the target, so copying plan A to B turns A.rpz into B.rpz. A sub-folder is copied
    // by the same function and uses its own name.
    const QString ownName = QFileInfo(to).fileName();
    bool ok = true;
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        // A link could lead out of the plan: it is not followed.
        if (e.isSymLink())
            continue;
        if (e.isDir()) {
            // The copy stands left of ok, so the remaining entries are still copied after a
            // failure.
            ok = CopyPlanFolder(CStringW(e.absoluteFilePath().toStdU16String()),
                                CStringW((to + "/" + e.fileName()).toStdU16String()))
                 && ok;
        } else if (e.fileName().indexOf(QStringLiteral(".rpz"), 1) >= 1) {
            // A plan file under the old name, left in an existing target, would otherwise sit
            // beside the renamed one.
            QFile::remove(to + "/" + e.fileName());
            ok = copyOver(e.absoluteFilePath(), to + "/" + ownName + ".rpz") && ok;
        } else {
            ok = copyOver(e.absoluteFilePath(), to + "/" + e.fileName()) && ok;
        }
    }
    return ok;
}

bool CProgressDlg::CopyAside(const SyncConflict& conflict)
{
    const int type = m_nType;
    const CStringW folder = GetDataTypeFolder(type);
    const CStringW source = folder + CStringW(u"/") + conflict.fileName;
    const CStringW target = folder + CStringW(u"/") + conflict.newName;
    bool copied = false;
    if (type == SYNC_TYPE_FLOORPLAN)
        copied = CopyPlanFolder(source, target);
    else
        copied = copyOver(source.ToQString(), target.ToQString());
    if (!copied)
        return false;
    // A refusal here is only logged: the copy exists on disk, so the local edit is kept and the
    // caller may fetch the group's version.
    const HRESULT hr = m_pEngine->SaveFile(type, conflict.newName);
    SyncInfo("SaveFile --->type=%d fileName=%s hr=%x", type, conflict.newName.ToUtf8().c_str(), unsigned(hr));
    return true;
}

void CProgressDlg::NotePlansToRebuild(const ISyncFileList& list)
{
    int count = 0;
    list.GetCount(&count);
    for (int i = 0; i < count; ++i) {
        int state = 0;
        CStringW name;
        if (list.GetFileState(i, &state) != S_OK || state == SYNC_STATE_UNCHANGED)
            continue;
        // The name later becomes part of a path and of the program's argument, so any other name
        // is left out.
        if (list.GetFileName(i, &name) != S_OK || !WebDavSynchronizer::IsPlainName(SYNC_TYPE_FLOORPLAN, name.ToUtf8()))
            continue;
        m_arrivedPlans.push_back(name);
    }
}

void CProgressDlg::PostProcessFloorPlans(std::function<void()> then)
{
    m_plansToRebuild.clear();
    if (m_nType == SYNC_TYPE_FLOORPLAN) {
        // A plan can be noted both from a file list and by ResolveConflicts; it is queued once, in
        // order of first arrival.
        for (const CStringW& name : m_arrivedPlans)
            if (std::find(m_plansToRebuild.begin(), m_plansToRebuild.end(), name) == m_plansToRebuild.end())
                m_plansToRebuild.push_back(name);
        m_arrivedPlans.clear();
        QString program;
        if (!m_plansToRebuild.empty() && !floorPlanProgram(program)) {
            SyncInfo("no floor-plan program is installed: %d plans are kept as they came",
                     int(m_plansToRebuild.size()));
            m_plansToRebuild.clear();
        }
    }
    if (m_plansToRebuild.empty()) {
        // Runs before this function returns, so the type may already have changed when the caller
        // goes on.
        then();
        return;
    }
    m_afterPlans = std::move(then);
    RebuildNextPlan();
}

void CProgressDlg::RebuildNextPlan()
{
    // A cancel leaves the plans not yet begun as they are.
    if (m_plansToRebuild.empty() || m_bCancel) {
        m_plansToRebuild.clear();
        // Moved out and cleared first, so the continuation can store a new one without replacing
        // the function that is running.
        std::function<void()> then = std::move(m_afterPlans);
        m_afterPlans = nullptr;
        if (then)
            then();
        return;
    }
    m_currentPlan = m_plansToRebuild.front();
    m_plansToRebuild.erase(m_plansToRebuild.begin());
    const QString folder = GetDataTypeFolder(SYNC_TYPE_FLOORPLAN).ToQString() + "/" + m_currentPlan.ToQString();
    const QString plan = folder + "/" + m_currentPlan.ToQString() + ".rpz";
    if (!QFileInfo(plan).isFile()) {
        // Removed by the group: nothing to rebuild.
        SyncInfo("floor plan %s is not there", m_currentPlan.ToUtf8().c_str());
        // Through the event loop, so a row of missing plans does not nest calls.
        QTimer::singleShot(0, this, [this] { RebuildNextPlan(); });
        return;
    }
    // Removed before the start, so a program that fails does not leave older storey files behind.
    for (const char16_t* storey : kStoreyFiles)
        QFile::remove(folder + "/" + QString::fromStdU16String(storey));
    QString program;
    floorPlanProgram(program);
    auto* process = new QProcess(this);
    m_planProgram = process;
    process->setProgram(program);
    process->setArguments({QStringLiteral("-m"), plan});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A process that cannot start sends no finished signal, so this case needs its own handler. A
    // crash also sends finished and is handled there.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_planProgram)
            PlanDone(m_currentPlan, "could not be started");
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (process != m_planProgram)
            return;
        if (status != QProcess::NormalExit) {
            PlanDone(m_currentPlan, "ended abnormally");
            return;
        }
        // The exit code is only logged; any normal exit counts as done.
        SyncInfo("floor-plan program ended with %d: %s", code, m_currentPlan.ToUtf8().c_str());
        PlanDone(m_currentPlan, nullptr);
    });
    // Drops the handler of the plan before, which would otherwise stay connected and add up.
    m_planTimer->disconnect();
    connect(m_planTimer, &QTimer::timeout, this, [this, process] {
        if (process != m_planProgram)
            return;
        // Without this, the kill would also raise finished, and PlanDone would run twice for one
        // plan.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(5000);
        PlanDone(m_currentPlan, "ran past its time limit");
    });
    SyncInfo("floor-plan program ---> -m %s", plan.toUtf8().constData());
    m_planTimer->start(m_nPlanTimeLimitMs);
    process->start();
}

void CProgressDlg::PlanDone(const CStringW& plan, const char* failure)
{
    m_planTimer->stop();
    if (m_planProgram) {
        m_planProgram->disconnect(this);
        // Deleted later because this may be running inside one of the process's own signals.
        m_planProgram->deleteLater();
        m_planProgram = nullptr;
    }
    if (failure) {
        SyncInfo("floor-plan program %s: %s", failure, plan.ToUtf8().c_str());
        ListSyncError(plan);
    }
    // The next plan from the event loop, so the dialog stays responsive.
    QTimer::singleShot(0, this, [this] { RebuildNextPlan(); });
}
