/*
 * Keeps the tables that map command ids to handlers, and walks a list of targets to run a command
 * or to work out its state. The mapping methods put new entries at the front and Find takes the
 * first match, so the newest mapping wins. qelCommandRoute asks its link source for the targets on
 * each search. Execute first sends a test entry through RouteUpdateCmdUI, so a command obeys the
 * same state that its menu entry shows.
 */
#include "app/qelCmdTarget.h"

// Inserting at the front lets a single id override part of an older range: with 100 to 200 mapped
// first and 150 later, 150 reaches the later handler and 151 the range. Mapping can move the
// entries, so a pointer from FindHandler must not be kept across it.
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
    // An entry with an empty function is passed over, so an older entry for the same id can still
    // answer.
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

namespace {

// What an update handler sees of an entry: it may grey or tick it, but an
// entry whose command nobody runs stays grey whatever the handler says.
class RouteCmdUI : public CCmdUI {
public:
    RouteCmdUI(CCmdUI* entry, BOOL handled) : m_pEntry(entry), m_bHandled(handled)
    {
        m_nID = entry->m_nID;
        m_nIndex = entry->m_nIndex;
        m_nIndexMax = entry->m_nIndexMax;
        m_pOther = entry->m_pOther;
    }
    void Enable(BOOL on = TRUE) override
    {
        // The base call records on this object that the handler made a decision, which
        // RouteUpdateCmdUI checks afterwards. The real entry receives the decision combined with
        // m_bHandled.
        CCmdUI::Enable(on);
        m_pEntry->Enable(on && m_bHandled);
    }
    void SetCheck(int check = 1) override { m_pEntry->SetCheck(check); }
    void SetRadio(BOOL on = TRUE) override { m_pEntry->SetRadio(on); }
    void SetText(const char* text) override { m_pEntry->SetText(text); }

private:
    CCmdUI* m_pEntry;
    BOOL m_bHandled;
};

} // namespace

BOOL qelCommandRoute::HasHandler(UINT id)
{
    for (qelCmdTarget* link : m_links())
        if (link && link->FindHandler(id))
            return TRUE;
    return FALSE;
}

BOOL qelCommandRoute::RouteUpdateCmdUI(CCmdUI* ui)
{
    const std::vector<qelCmdTarget*> links = m_links();
    const BOOL handled = HasHandler(ui->m_nID);
    const qelCmdTarget::UpdateHandler* update = nullptr;
    // The first link with an update handler decides, and it need not be the link that has the
    // command handler.
    for (qelCmdTarget* link : links)
        if (link && (update = link->FindUpdateHandler(ui->m_nID)))
            break;
    // The entry is left untouched here; the caller learns from FALSE that the id is unknown.
    if (!handled && !update)
        return FALSE;
    // Enabled once only: a bar repaints an item on every change of state.
    RouteCmdUI restricted(ui, handled);
    if (update)
        (*update)(&restricted);
    // An update handler may only set a tick or a text. The entry then gets the default state:
    // enabled if some link runs the command.
    if (!restricted.m_bEnableChanged)
        ui->Enable(handled);
    return TRUE;
}

BOOL qelCommandRoute::IsEnabled(UINT id, int* check)
{
    CTestCmdUI ui;
    ui.m_nID = id;
    const BOOL known = RouteUpdateCmdUI(&ui);
    if (check)
        *check = ui.m_nCheck;
    // The return value of the route counts too, since an unknown id leaves the test entry in its
    // initial state.
    return known && ui.m_bEnabled;
}

BOOL qelCommandRoute::Execute(UINT id)
{
    if (!HasHandler(id))
        return FALSE;
    CTestCmdUI ui;
    ui.m_nID = id;
    RouteUpdateCmdUI(&ui);
    if (!ui.m_bEnabled)
        return TRUE;
    // The handler may replace the view or the document: the links are
    // taken once, before it runs.
    for (qelCmdTarget* link : m_links())
        if (link)
            if (const qelCmdTarget::Handler* handler = link->FindHandler(id)) {
                // The handler is copied because running it may destroy its target or change the
                // table, and with that the function object being executed.
                const qelCmdTarget::Handler run = *handler;
                run(id);
                return TRUE;
            }
    return FALSE;
}
