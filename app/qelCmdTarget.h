#pragma once

// Commands by id. Each class that takes commands keeps one table of
// id -> handler and id -> update handler; the route offers a command to the
// view, the document, the frame and the application in that order, so a
// menu entry, a bar item and a test all fire the same id and read the same
// enabled and checked state.

#include "controls/CCmdUI.h"
#include "platform/base/Types.h"

#include <functional>
#include <map>
#include <vector>

class qelCmdTarget {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI* ui)>;

    virtual ~qelCmdTarget() = default;

    // first..last inclusive; a later entry for an id replaces an earlier one.
    void MapCommand(UINT id, Handler handler) { MapCommandRange(id, id, std::move(handler)); }
    void MapCommandRange(UINT first, UINT last, Handler handler);
    void MapUpdate(UINT id, UpdateHandler handler) { MapUpdateRange(id, id, std::move(handler)); }
    void MapUpdateRange(UINT first, UINT last, UpdateHandler handler);

    const Handler* FindHandler(UINT id) const;
    const UpdateHandler* FindUpdateHandler(UINT id) const;

private:
    struct Range {
        UINT first, last;
    };
    template <typename F>
    static const F* Find(const std::vector<std::pair<Range, F>>& table, UINT id);

    std::vector<std::pair<Range, Handler>> m_handlers;
    std::vector<std::pair<Range, UpdateHandler>> m_updates;
};

class qelCommandRoute : public CCmdUIRoute {
public:
    // The links in the order they are asked; NULL links are skipped, so a
    // frame without a view or a document routes on.
    using LinkSource = std::function<std::vector<qelCmdTarget*>()>;
    explicit qelCommandRoute(LinkSource links) : m_links(std::move(links)) {}

    // An entry is enabled only while a handler of its id is on the route;
    // the first update handler of the id may then grey or tick it (it
    // cannot enable an entry nobody runs). FALSE: nobody knows the id (the
    // entry is then greyed).
    BOOL RouteUpdateCmdUI(CCmdUI* ui) override;
    // Runs the first handler of the id when its update state enables it.
    // FALSE when no link handles the id; a disabled command is swallowed
    // (TRUE) as a greyed menu entry would be.
    BOOL Execute(UINT id);
    // Whether a link of the route has a handler of the id.
    BOOL HasHandler(UINT id);
    // Whether the id is enabled now, and its check state.
    BOOL IsEnabled(UINT id, int* check = nullptr);

private:
    LinkSource m_links;
};
