#include "app/qelCmdTarget.h"

void qelCmdTarget::MapCommandRange(UINT first, UINT last, Handler handler)
{
    m_handlers.insert(m_handlers.begin(), {Range{first, last}, std::move(handler)});
}

void qelCmdTarget::MapUpdateRange(UINT first, UINT last, UpdateHandler handler)
{
    m_updates.insert(m_updates.begin(), {Range{first, last}, std::move(handler)});
}

template <typename F>
const F* qelCmdTarget::Find(const std::vector<std::pair<Range, F>>& table, UINT id)
{
    for (const auto& [range, f] : table)
        if (id >= range.first && id <= range.last && f)
            return &f;
    return nullptr;
}

const qelCmdTarget::Handler* qelCmdTarget::FindHandler(UINT id) const
{
    return Find(m_handlers, id);
}

const qelCmdTarget::UpdateHandler* qelCmdTarget::FindUpdateHandler(UINT id) const
{
    return Find(m_updates, id);
}

BOOL qelCommandRoute::RouteUpdateCmdUI(CCmdUI* ui)
{
    const std::vector<qelCmdTarget*> links = m_links();
    for (qelCmdTarget* link : links)
        if (link)
            if (const qelCmdTarget::UpdateHandler* update = link->FindUpdateHandler(ui->m_nID)) {
                (*update)(ui);
                return TRUE;
            }
    for (qelCmdTarget* link : links)
        if (link && link->FindHandler(ui->m_nID)) {
            ui->Enable(TRUE);
            return TRUE;
        }
    return FALSE;
}

BOOL qelCommandRoute::IsEnabled(UINT id, int* check)
{
    CTestCmdUI ui;
    ui.m_nID = id;
    const BOOL known = RouteUpdateCmdUI(&ui);
    if (check)
        *check = ui.m_nCheck;
    return known && ui.m_bEnabled;
}

BOOL qelCommandRoute::Execute(UINT id)
{
    CTestCmdUI ui;
    ui.m_nID = id;
    if (!RouteUpdateCmdUI(&ui))
        return FALSE;
    if (!ui.m_bEnabled)
        return TRUE;
    // The handler may replace the view or the document: the links are
    // taken once, before it runs.
    for (qelCmdTarget* link : m_links())
        if (link)
            if (const qelCmdTarget::Handler* handler = link->FindHandler(id)) {
                const qelCmdTarget::Handler run = *handler;
                run(id);
                return TRUE;
            }
    return FALSE;
}
